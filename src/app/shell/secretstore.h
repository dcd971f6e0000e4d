#pragma once

#include <QString>

// Where secrets (the proxy password) live: the system keychain, never the
// settings file. Tests install an in-memory store.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // False with a reason (never containing the secret) when it fails.
    virtual bool write(const QString& key, const QString& secret, QString* error) = 0;
    // True and the secret when found; false when missing or unreadable.
    virtual bool read(const QString& key, QString* secret, QString* error) = 0;
    virtual bool remove(const QString& key, QString* error) = 0;

    static SecretStore* instance();
    // Installs store (not owned); nullptr restores the system keychain.
    static void setInstance(SecretStore* store);
};

// The system keychain through QtKeychain, under the application's name.
class KeychainSecretStore : public SecretStore
{
public:
    bool write(const QString& key, const QString& secret, QString* error) override;
    bool read(const QString& key, QString* secret, QString* error) override;
    bool remove(const QString& key, QString* error) override;
};
