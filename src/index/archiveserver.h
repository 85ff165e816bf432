#pragma once
// The support server as the indexer sees it: the archives below a root or a connection ID,
// and an archive copied to a local file. A dropped connection is told apart from other
// failures so that the indexer can make a new one and try again.

#include "indexerror.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace runscope::index {

struct ServerArchive {
    QString folder;     // "cust/12"
    QString name;       // as listed
    QByteArray rawName; // the server's bytes of the name
    std::uint64_t size = 0;

    // The source as the index records it: "remote:cust/12/a.zip".
    QString source() const { return QStringLiteral("remote:") + folder + QLatin1Char('/') + name; }
};

// The connection is gone (or could not be made): worth a new connection and another try.
class ServerLost : public IndexError {
public:
    using IndexError::IndexError;
};

// Calls come from one thread at a time (the indexer serializes them).
class ArchiveServer {
public:
    virtual ~ArchiveServer() = default;
    // The archives of "ROOT" (every connection ID's) or "ROOT/ID", by folder then name.
    // Throws ServerLost, or IndexError for a location that cannot be listed.
    virtual std::vector<ServerArchive> archives(const QString &location) = 0;
    // Copies the archive to `localPath`. Throws ServerLost, or IndexError for an archive that
    // cannot be fetched.
    virtual void download(const ServerArchive &archive, const QString &localPath) = 0;
    // Drops what is left of the connection and makes a new one. Throws ServerLost.
    virtual void reconnect() = 0;
};

// How often and how patiently a lost connection is made again for one archive: `retries`
// new connections, waiting `firstWait`, then twice as long before each further one. After
// an archive used them all up, the next ones get one new connection each, without waiting.
struct RetryPolicy {
    int retries = 4;
    std::chrono::milliseconds firstWait{1000};
};

} // namespace runscope::index
