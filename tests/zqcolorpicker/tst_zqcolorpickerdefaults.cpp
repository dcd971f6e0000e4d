/*
 * Checks what building a ZqColorPicker puts into the shared ZqColorLibrary: the default swatches,
 * then the preset files, then the user's own colours. initTestCase() writes a preset and a user
 * file and starts recording additions while the library is still unseeded. The first test builds
 * the picker that triggers the seeding, the data-driven one reads each default back by row, and
 * the last one builds a second picker and expects no additions. The slots therefore have to keep
 * their declared order.
 */
#include "support/testmain.h"

#include "zqcolorpicker/zqcolorpicker.h"

#include "zqcolor/zqcolorlibrary.h"
#include "zqcommon/apppaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using ZqColorPickerLib::ZqColorPicker;

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile::open() does not create missing directories, so the parent path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper only, which has to be void for that; the caller carries on,
    // with the failure recorded.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile destructor flushes and closes, so the bytes are on disk when the caller continues.
    file.write(bytes);
}

// Every list and colour of the library, as "list/name=value" lines in model order.
QStringList contents(ZqColorLibrary* library)
{
    QStringList out;
    const QModelIndex root = library->rootIndex();
    for (int l = 0; l < library->rowCount(root); ++l) {
        const QModelIndex list = library->index(l, 0, root);
        for (int c = 0; c < library->rowCount(list); ++c) {
            const QModelIndex colour = library->index(c, 0, list);
            // Gives entries such as "Warm/Amber". A list without colours adds nothing.
            out << list.data(Qt::EditRole).toString() + "/" + colour.data(Qt::EditRole).toString();
        }
    }
    return out;
}
} // namespace

// The seeding of the colour library happens once per process: each check
// here builds on the one before.
class TestZqColorPickerDefaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPickerSeedsTheDefaultFavouritesThenPresetsThenUserColours();
    void defaultFavourites_data();
    void defaultFavourites();
    void secondPickerLeavesTheLibraryAlone();

private:
    // Plays the part of the installation directory and is deleted together with this object.
    QTemporaryDir bundle;
    // Filled by the lambda in initTestCase(), with runs of the same list name folded into one
    // entry.
    QStringList listsInOrderOfAddition;
};

void TestZqColorPickerDefaults::initTestCase()
{
    // The application directory is "bin" inside the bundle, and the presets are found in
    // "Resources/Presets" beside it. Both this path and the files have to be in place before the
    // first picker is built.
    ZqCommonUtils::AppPaths::setApplicationDir(bundle.filePath(QStringLiteral("bin")));
    writeFile(bundle.filePath(QStringLiteral("Resources/Presets/warm.zqcolors")),
              "<ColorLibrary name=\"Warm\" isUserLibrary=\"0\">"
              "<Color name=\"Amber\" uid=\"{44444444-4444-4444-8444-444444444444}\" value=\"#ffbf00\"/>"
              "</ColorLibrary>");
    writeFile(ZqColorLibrary::userColorsFilePath(),
              "<ColorLibraryList><ColorLibrary name=\"Mine\" isUserLibrary=\"1\">"
              "<Color name=\"Sea\" uid=\"{22222222-2222-4222-8222-222222222222}\" value=\"#0066cc\"/>"
              "</ColorLibrary></ColorLibraryList>");
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    QVERIFY(!library->containsDefaults());
    // Connected before any picker exists, or the additions made by the seeding would be missed.
    connect(library, &ZqColorLibrary::addedColorToList, this, [this](const QModelIndex& list) {
        const QString name = list.data(Qt::EditRole).toString();
        // The signal comes per colour, so 32 default swatches in a row leave one entry. A list
        // that was added to again after another would appear twice and break the expected order.
        if (listsInOrderOfAddition.isEmpty() || listsInOrderOfAddition.last() != name)
            listsInOrderOfAddition << name;
    });
}

void TestZqColorPickerDefaults::cleanupTestCase()
{
    // Takes the bundle path back out, because that directory is about to be deleted.
    ZqCommonUtils::AppPaths::setApplicationDir(QString());
}

void TestZqColorPickerDefaults::firstPickerSeedsTheDefaultFavouritesThenPresetsThenUserColours()
{
    // The constructor does the seeding; nothing else is called on the picker.
    ZqColorPicker picker;
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    QVERIFY(library->containsDefaults());
    // 32 is the 12 RGB colours plus the 20 whites listed in defaultFavourites_data().
    QCOMPARE(library->getColorUids(ZqColorLibrary::kDefaultSwatches).size(), 32);
    QCOMPARE(listsInOrderOfAddition,
             (QStringList{ZqColorLibrary::kDefaultSwatches, QStringLiteral("Warm"), QStringLiteral("Mine")}));
    QVERIFY(library->userColorsLoaded());
}

void TestZqColorPickerDefaults::defaultFavourites_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ZqColor>("colour");
    const auto rgb = [](int r, int g, int b) { return ZqColor::fromRgb8(r, g, b); };
    const QList<QPair<QString, ZqColor>> rgbs = {
        {"Red", rgb(255, 0, 0)},       {"Orange", rgb(255, 127, 0)},  {"Yellow", rgb(255, 255, 0)},
        {"Green", rgb(0, 255, 0)},     {"Cyan", rgb(0, 255, 255)},    {"Blue", rgb(0, 0, 255)},
        {"Violet", rgb(139, 0, 255)},  {"Magenta", rgb(255, 0, 255)}, {"White", rgb(255, 255, 255)},
        {"Silver", rgb(192, 192, 192)}, {"Gray", rgb(128, 128, 128)}, {"Black", rgb(0, 0, 0)},
    };
    const QString bin = QStringLiteral("%1 K / center of ANSI bin");
    const QList<QPair<QString, ZqColor>> whites = {
        {bin.arg(2700), ZqColor(0.45766, 0.40983)},
        {bin.arg(3000), ZqColor(0.43387, 0.40319)},
        {bin.arg(3500), ZqColor(0.40775, 0.39292)},
        {bin.arg(4000), ZqColor(0.38177, 0.37959)},
        {bin.arg(4500), ZqColor(0.36128, 0.36686)},
        {bin.arg(5000), ZqColor(0.34464, 0.35506)},
        {bin.arg(5700), ZqColor(0.32867, 0.34246)},
        {bin.arg(6500), ZqColor(0.3123, 0.32825)},
        {"Candle", ZqColor(0.50563, 0.4152)},
        {"Incandescent", ZqColor(0.44757, 0.40745)},
        {"Afternoon Daylight", ZqColor(0.33242, 0.34743)},
        {"Noon Daylight", ZqColor(0.31271, 0.32902)},
        {"North Sky Daylight", ZqColor(0.29902, 0.31485)},
        {"Overcast Sky", ZqColor(0.28063, 0.28829)},
        {"Spring White", ZqColor(0.34724, 0.38528)},
        {"Summer White", ZqColor(0.41848, 0.42916)},
        {"Fall White", ZqColor(0.50459, 0.40021)},
        {"Winter White", ZqColor(0.28972, 0.31094)},
        {"Rose White", ZqColor(0.38549, 0.34874)},
        {"Violet White", ZqColor(0.31789, 0.29164)},
    };
    // Counts on across both lists, because the library keeps them in one: "Red" is row 0, the 2700
    // K white row 12 and "Violet White" row 31. Reordering the tables therefore breaks the test.
    int row = 0;
    for (const auto& entry : rgbs + whites) {
        QTest::addRow("%d %s", row, qPrintable(entry.first)) << row << entry.first << entry.second;
        ++row;
    }
}

void TestZqColorPickerDefaults::defaultFavourites()
{
    QFETCH(int, row);
    QFETCH(ZqColor, colour);
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    // value() tolerates a row past the end, where at() would assert.
    const QString uid = library->getColorUids(ZqColorLibrary::kDefaultSwatches).value(row);
    QVERIFY(library->containsUid(uid));
    // QTEST compares with the "name" column directly, so that column needs no QFETCH.
    QTEST(library->getName(uid, ZqColorLibrary::NameOnly), "name");
    const ZqColor stored = library->get(uid);
    QCOMPARE(stored.spec(), colour.spec());
    QCOMPARE(stored.alpha16(), 0xFFFFu);
    QCOMPARE(int(stored.getHuelockProfileID()), 0);
    if (colour.spec() == ZqColor::Rgb) {
        QCOMPARE(stored.red16(), colour.red16());
        QCOMPARE(stored.green16(), colour.green16());
        QCOMPARE(stored.blue16(), colour.blue16());
        // An 8-bit level v widens to v * 257, so 255 becomes 65535 and 139 becomes 35723. A
        // remainder would mean the level was not an exact 8-bit one.
        QCOMPARE(stored.red16() % 257, 0u);
    } else {
        // The table gives whites as x and y alone; the stored ones must have full luminance as
        // well.
        QCOMPARE(stored.getY(), 1.0);
        QCOMPARE(stored.getx(), colour.getx());
        QCOMPARE(stored.gety(), colour.gety());
    }
}

void TestZqColorPickerDefaults::secondPickerLeavesTheLibraryAlone()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QStringList before = contents(library);
    // Makes sure the snapshot really holds both files' colours, so that the comparison below is
    // not one of two empty lists.
    QVERIFY(before.contains(QStringLiteral("Warm/Amber")));
    QVERIFY(before.contains(QStringLiteral("Mine/Sea")));
    // Emptied just before the second picker, so whatever is recorded from here on comes from its
    // constructor.
    listsInOrderOfAddition.clear();
    ZqColorPicker second;
    QCOMPARE(contents(library), before);
    QCOMPARE(listsInOrderOfAddition, QStringList());
}

LP_TEST_MAIN(TestZqColorPickerDefaults)
#include "tst_zqcolorpickerdefaults.moc"
