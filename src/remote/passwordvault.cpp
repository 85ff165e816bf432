#include "passwordvault.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace runscope {

namespace {

const QString kService = QStringLiteral("Runscope2");
const QString kKey = QStringLiteral("RSConnectionProperties/Password");

// Runs a keychain job to its end. The keychain answers over the session bus; a machine
// without one answers at once with an error, a hung one is given a few seconds.
bool runJob(QKeychain::Job &job)
{
    if (!QCoreApplication::instance())
        return false;
    job.setAutoDelete(false);
    job.setKey(kKey);
    job.setInsecureFallback(false); // never a plain file instead of the keychain
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished && job.error() == QKeychain::NoError;
}

class SystemVault : public PasswordVault {
public:
    bool write(const QByteArray &password) override
    {
        QKeychain::WritePasswordJob job(kService);
        job.setBinaryData(password);
        return runJob(job);
    }
    bool read(QByteArray &password) override
    {
        QKeychain::ReadPasswordJob job(kService);
        if (!runJob(job))
            return false;
        password = job.binaryData();
        return true;
    }
    void remove() override
    {
        QKeychain::DeletePasswordJob job(kService);
        runJob(job);
    }
};

} // namespace

std::unique_ptr<PasswordVault> SystemPasswordVault()
{
    return std::make_unique<SystemVault>();
}

} // namespace runscope
