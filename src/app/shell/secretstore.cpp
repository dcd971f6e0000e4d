/*
 * Keeps secrets in the system keychain through QtKeychain, behind a store that setInstance can
 * swap. Each operation builds a job on the stack, sets its key and hands it to runJob, which waits
 * for the asynchronous job and returns its outcome as a bool.
 */
#include "secretstore.h"

#include "productinfo.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
SecretStore* g_store = nullptr;

// Runs a keychain job to its end; the jobs report through the event loop.
bool runJob(QKeychain::Job& job, QString* error)
{
    // The jobs live on the callers' stack, so QtKeychain must not delete them itself when they
    // finish.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Other events of this thread are still handled while this waits, so unrelated slots can run
    // before the call returns.
    loop.exec();
    if (job.error() != QKeychain::NoError) {
        if (error)
            *error = job.errorString();
        return false;
    }
    return true;
}
}

SecretStore* SecretStore::instance()
{
    static KeychainSecretStore keychain;
    return g_store ? g_store : &keychain;
}

void SecretStore::setInstance(SecretStore* store)
{
    g_store = store;
}

bool KeychainSecretStore::write(const QString& key, const QString& secret, QString* error)
{
    QKeychain::WritePasswordJob job(ProductInfo::applicationName());
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job, error);
}

bool KeychainSecretStore::read(const QString& key, QString* secret, QString* error)
{
    QKeychain::ReadPasswordJob job(ProductInfo::applicationName());
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!runJob(job, error))
        return false;
    if (secret)
        *secret = job.textData();
    return true;
}

bool KeychainSecretStore::remove(const QString& key, QString* error)
{
    QKeychain::DeletePasswordJob job(ProductInfo::applicationName());
    job.setInsecureFallback(false);
    job.setKey(key);
    return runJob(job, error);
}
