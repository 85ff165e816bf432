#pragma once
// The SFTP session's texts about hosts and their keys, and the look-up of a host's line in a
// known-hosts file.

#include <QString>

namespace runscope {

// "host", or "[host]:port" unless the port is 22 (OpenSSH's form).
QString HostLabel(const QString &host, int port);
// The refusal of a changed host key: the host, the new key's SHA-256 fingerprint
// ("SHA256:..."), and the known-hosts file with the line (1-based; 0: none found) to delete
// when the change is expected.
QString HostKeyRefusedText(const QString &host, int port, const QString &fingerprint, bool otherType,
                           const QString &knownHostsFile, int line);
// The 1-based line of `knownHostsFile` that records `host` at `port` (OpenSSH's form,
// "[host]:port" unless the port is 22); 0 when none does.
int KnownHostsLine(const QString &knownHostsFile, const QString &host, int port);
// The notice of a host key trusted on first contact.
QString HostKeyTrustedText(const QString &host, int port, const QString &fingerprint);

} // namespace runscope
