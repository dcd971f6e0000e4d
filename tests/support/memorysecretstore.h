/*
 * Keeps secrets in a hash that tests can inspect, and can be told to refuse writes.
 */
#pragma once

#include "shell/secretstore.h"

#include <QHash>

// An in-memory keychain; installs itself for its lifetime.
class MemorySecretStore : public SecretStore
{
public:
    MemorySecretStore() { SecretStore::setInstance(this); }
    ~MemorySecretStore() override { SecretStore::setInstance(nullptr); }

    bool write(const QString& key, const QString& secret, QString* error) override
    {
        // A refused write changes neither the stored secrets nor the count of writes.
        if (failWrites) {
            if (error)
                *error = QStringLiteral("keychain locked");
            return false;
        }
        secrets.insert(key, secret);
        ++writes;
        return true;
    }
    bool read(const QString& key, QString* secret, QString*) override
    {
        // For a missing key the caller's secret stays as it was and no error text is set.
        if (!secrets.contains(key))
            return false;
        *secret = secrets.value(key);
        return true;
    }
    bool remove(const QString& key, QString*) override
    {
        // Removing a key that is not there succeeds too.
        secrets.remove(key);
        return true;
    }

    QHash<QString, QString> secrets;
    int writes = 0;
    bool failWrites = false;
};
