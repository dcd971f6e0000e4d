/*
 * Checks that the strings UidGenerator hands out have the shape of a braced, lower-case version 4
 * UUID and do not repeat over many calls.
 */
#include "support/testmain.h"

#include "undo/uidgenerator.h"

#include <QRegularExpression>
#include <QSet>

class TestUidGenerator : public QObject
{
    Q_OBJECT
private slots:
    void formIsBracedLowerCaseVersion4();
    void distinctOverManyCalls();
};

void TestUidGenerator::formIsBracedLowerCaseVersion4()
{
    static const QRegularExpression form(
        "^\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}$");
    for (int i = 0; i < 1000; ++i) {
        const QString uid = UidGenerator::Instance()->createUid();
        // 32 hex digits, 4 hyphens and 2 braces make 38.
        QCOMPARE(uid.size(), 38);
        QVERIFY2(form.match(uid).hasMatch(), qPrintable(uid));
    }
}

void TestUidGenerator::distinctOverManyCalls()
{
    QSet<QString> seen;
    seen.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        seen.insert(UidGenerator::Instance()->createUid());
    // A set drops duplicates, so a single repeat would leave 99999 or fewer.
    QCOMPARE(seen.size(), 100000);
}

LP_TEST_MAIN(TestUidGenerator)
#include "tst_uidgenerator.moc"
