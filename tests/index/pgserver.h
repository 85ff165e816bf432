#pragma once
// A throwaway PostgreSQL server for tests: initdb and pg_ctl from Debian's postgresql
// package in a temporary folder, listening on a Unix socket only, trust authentication.
// The server refuses to run as root, so under root (as CI runs) it runs as "nobody".
// Every step is bounded in time; the server is stopped when the object goes.

#include <QString>
#include <QTemporaryDir>

namespace runscope::test {

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Empty when the server runs; otherwise why it could not be started.
    QString failure() const { return m_failure; }
    // "postgresql://runscope@/postgres?host=<socket folder>".
    QString url() const;

private:
    // Runs one of the server's programs (as "nobody" under root); false with m_failure set.
    bool run(const QString &program, const QStringList &args, int timeoutMs);

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_asNobody = false;
    bool m_started = false;
    QString m_failure;
};

} // namespace runscope::test
