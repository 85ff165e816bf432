#!/usr/bin/env bash
# Remote benchmark: a 200 MB file downloaded over loopback from a local OpenSSH server, by
# runscope-bench-remote (SftpSession, as the remote commands download) and by OpenSSH's
# `sftp` client with its defaults, alternating, in the same run. Needs root (a throwaway
# account for sshd's password log-in, deleted at the end) and openssh-server.
# Usage: bench/remote_bench.sh [REPEATS] [MEGABYTES]   (defaults 5 and 200)
set -euo pipefail
source "$(dirname "$0")/common.sh"
repeats=${1:-5}
megabytes=${2:-200}
[[ $(id -u) -eq 0 ]] || { echo "remote_bench: needs root (sshd checks passwords of system accounts)" >&2; exit 1; }
[[ -x /usr/sbin/sshd ]] || { echo "remote_bench: openssh-server is not installed" >&2; exit 1; }
bench_build runscope-bench-remote

work=$(mktemp -d)
chmod 755 "$work"
user=rsbenchsftp
sshd_pid=
cleanup() {
  [[ -n "$sshd_pid" ]] && kill "$sshd_pid" 2>/dev/null || true
  id -u "$user" >/dev/null 2>&1 && userdel "$user" || true
  rm -rf "$work"
}
trap cleanup EXIT
password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
id -u "$user" >/dev/null 2>&1 || useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
echo "$user:$password" | chpasswd
mkdir -p /run/sshd "$work/tree"
head -c "${megabytes}M" /dev/urandom > "$work/tree/big.zip"
chmod -R a+rX "$work/tree"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication no
AuthorizedKeysFile none
PermitRootLogin no
AllowUsers $user
StrictModes no
LogLevel FATAL
Subsystem sftp internal-sftp -d $work/tree
ForceCommand internal-sftp -d $work/tree
CONF
/usr/sbin/sshd -D -f "$work/sshd_config" &
sshd_pid=$!
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

# OpenSSH's client reads the password from an askpass program.
printf '#!/bin/sh\necho "%s"\n' "$password" > "$work/askpass"
chmod 700 "$work/askpass"
ssh_opts=(-o "UserKnownHostsFile=$work/kh_sftp" -o StrictHostKeyChecking=accept-new -o PubkeyAuthentication=no
          -o PreferredAuthentications=password -o NumberOfPasswordPrompts=1 -P "$port")

now() { date +%s.%N; }
ours=(); theirs=()
for i in $(seq "$repeats"); do
  rm -f "$work/out-ours.zip" "$work/out-sftp.zip"
  t0=$(now)
  RUNSCOPE_PASSWORD="$password" "$build/bench/runscope-bench-remote" 127.0.0.1 "$port" "$user" "$work/kh_ours" \
    big.zip "$work/out-ours.zip" >/dev/null
  t1=$(now)
  SSH_ASKPASS="$work/askpass" SSH_ASKPASS_REQUIRE=force setsid -w \
    sftp -q "${ssh_opts[@]}" "$user@127.0.0.1:big.zip" "$work/out-sftp.zip" >/dev/null </dev/null
  t2=$(now)
  cmp -s "$work/tree/big.zip" "$work/out-ours.zip" || { echo "runscope download differs" >&2; exit 1; }
  cmp -s "$work/tree/big.zip" "$work/out-sftp.zip" || { echo "sftp download differs" >&2; exit 1; }
  ours+=("$(python3 -c "print($t1 - $t0)")")
  theirs+=("$(python3 -c "print($t2 - $t1)")")
  printf 'round %d: runscope %.3f s, sftp %.3f s\n' "$i" "${ours[-1]}" "${theirs[-1]}"
done
python3 - "$megabytes" "${ours[*]}" "${theirs[*]}" <<'PY'
import statistics, sys
mb = float(sys.argv[1]) * 1.048576
ours = [float(x) for x in sys.argv[2].split()]
theirs = [float(x) for x in sys.argv[3].split()]
o, t = statistics.median(ours), statistics.median(theirs)
print(f"median of {len(ours)}, whole call (connect, log in, download, close) for {mb:.0f} MB:")
print(f"  runscope SftpSession: {o:.3f} s  {mb / o:7.1f} MB/s")
print(f"  OpenSSH sftp client:  {t:.3f} s  {mb / t:7.1f} MB/s")
print(f"  ratio (runscope throughput / sftp throughput): {t / o:.2f}")
PY
