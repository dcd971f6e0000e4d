/*
 * Serves uids from one instance, created on first use and never deleted.
 */
#include "uidgenerator.h"

#include <QUuid>

UidGenerator* UidGenerator::Instance()
{
    static UidGenerator* instance = new UidGenerator;
    return instance;
}

QString UidGenerator::createUid() const
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}
