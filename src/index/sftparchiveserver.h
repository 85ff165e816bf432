#pragma once
// The support server reached through the stored connection settings (and the password
// kept for them), as the remote commands reach it, without dialogs: a connection that
// cannot be made is reported, never asked about.

#include "archiveserver.h"

#include "app/remoteretrieval.h"

#include <functional>
#include <memory>

namespace runscope::index {

class SftpArchiveServer : public ArchiveServer {
public:
    // `notice`: told about a host key trusted on first contact.
    SftpArchiveServer(SettingsStore settings, PasswordVault *vault, ConnectionOverrides overrides, RemoteConfig config,
                      std::function<void(const QString &)> notice = {});
    ~SftpArchiveServer() override;

    std::vector<ServerArchive> archives(const QString &location) override;
    void download(const ServerArchive &archive, const QString &localPath) override;
    void reconnect() override;

private:
    class Impl;
    void ensureConnected();
    [[noreturn]] void failed(const SftpError &e, const QString &prefix);

    std::unique_ptr<Impl> m;
};

} // namespace runscope::index
