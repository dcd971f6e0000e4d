#include "support/testmain.h"

#include "project/nodeframe.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

namespace {

// The colour a frame record stood for when it held a full colour: reset,
// blend and paint as they were, to hold the record's own fields against.
struct FullRecord
{
    ZqColor colour;

    void reset() { colour.setRgb8(0, 0, 0, 255, ColorUtils::GENERIC_RGB); }
    void blend(const ZqColor& c)
    {
        if (c.alphaF() == 1.0) {
            colour = c;
            return;
        }
        colour = ZqColor::mix(c, colour);
        colour.setAlphaF(1.0);
    }
};

// Everything a colour shows of itself: what equality compares, the levels
// and settings an n-channel reading gives (an RGB colour keeps the levels
// of an earlier one) and its text form.
QString differences(const ZqColor& got, const ZqColor& want)
{
    QString diff;
    // An invalid colour equals no colour, itself included.
    if (!(got == want) && (got.isValid() || want.isValid()))
        diff += QStringLiteral(" equality: %1 vs %2;").arg(got.aName(), want.aName());
    QVector<unsigned int> gotLevels, wantLevels;
    ColorUtils::ChannelConfiguration gotConfig, wantConfig;
    ColorUtils::HuelockProfileID gotProfile, wantProfile;
    bool gotHuelock = false, wantHuelock = false;
    got.getNChannel16(&gotLevels, &gotConfig, &gotProfile, &gotHuelock);
    want.getNChannel16(&wantLevels, &wantConfig, &wantProfile, &wantHuelock);
    if (gotLevels != wantLevels || gotConfig != wantConfig || gotProfile != wantProfile
        || gotHuelock != wantHuelock)
        diff += QStringLiteral(" levels or settings;");
    if (got.spec() != want.spec() || got.aName() != want.aName() || got.nameFull8() != want.nameFull8())
        diff += QStringLiteral(" text %1 vs %2;").arg(got.aName(), want.aName());
    double gr = 0, gg = 0, gb = 0, ga = 0, wr = 0, wg = 0, wb = 0, wa = 0;
    got.getRgbF(&gr, &gg, &gb, &ga);
    want.getRgbF(&wr, &wg, &wb, &wa);
    if (gr != wr || gg != wg || gb != wb || ga != wa)
        diff += QStringLiteral(" rgb words;");
    return diff;
}

// The output layouts the bytes are checked through: RGB through at 8 and 16
// bits, RGB spread over RGBW through a profile, and one channel.
struct Layout
{
    const char* name;
    quint8 channels;
    quint8 bytesPerChannel;
    ColorUtils::IOModeID ioMode;
    ColorUtils::HuelockProfileID profile;
    bool huelock;
    bool singleChannel;
    qint8 curveType;
};

const Layout kLayouts[] = {
    {"rgb8", 3, 1, ColorUtils::IO_RGB, ColorUtils::GENERIC_RGB, false, false, 0},
    {"rgb16 curved", 3, 2, ColorUtils::IO_RGB, ColorUtils::GENERIC_RGB, false, false, 1},
    {"rgb to rgbw", 4, 1, ColorUtils::IO_RGB_TO_RGBW, ColorUtils::GENERIC_RGBW, true, false, 0},
    {"rgbw", 4, 2, ColorUtils::IO_RGBW, ColorUtils::GENERIC_RGBW, false, false, 0},
    {"single", 1, 2, ColorUtils::IO_SINGLE_CHANNEL, ColorUtils::SINGLE_CHANNEL, false, true, 0},
};

void setLayout(NodeOutput& out, const Layout& layout)
{
    out.channels = layout.channels;
    out.bytesPerChannel = layout.bytesPerChannel;
    out.nodeBytes = quint8(layout.channels * layout.bytesPerChannel);
    out.ioMode = NodeOutput::mode(layout.ioMode);
    out.profile = layout.profile;
    out.huelock = layout.huelock;
    out.singleChannel = layout.singleChannel;
    out.curveType = layout.curveType;
    out.onBoardCurveType = 1;
}

// The channel bytes the full colour gives through the layout.
QByteArray bytesOf(const ZqColor& colour, const Layout& layout)
{
    unsigned char bytes[10] = {};
    if (layout.singleChannel) {
        double level = colour.redF();
        ColorUtils::applyCurve(1, layout.bytesPerChannel, &level, bytes, layout.curveType, int(colour.spec()));
    } else {
        ColorUtils::convertZqColorToDMX(colour, layout.huelock, layout.channels, layout.bytesPerChannel, bytes,
                                        layout.curveType, 1, layout.profile, layout.ioMode);
    }
    return QByteArray(reinterpret_cast<const char*>(bytes), layout.channels * layout.bytesPerChannel);
}

QByteArray bytesOf(const NodeOutput& out)
{
    return QByteArray(reinterpret_cast<const char*>(out.bytes), out.nodeBytes);
}

ZqColor rgbWords(double r, double g, double b, double a, ColorUtils::HuelockProfileID profile, bool huelock)
{
    ZqColor c = ZqColor::fromRgbF(r, g, b, a, profile);
    c.setNChannelHuelockEnabled(huelock);
    return c;
}

ZqColor levels(const QVector<unsigned int>& values, double alpha)
{
    ZqColor c = ZqColor::fromNChannel16(values, ColorUtils::RGBW, ColorUtils::GENERIC_RGBW, true);
    c.setAlphaF(alpha);
    return c;
}

constexpr double kOneWord = 1.0 / 4294967295.0;

struct Record
{
    NodeFrame* frame = NodeFrame::acquire();
    ~Record() { NodeFrame::release(frame); }
};

} // namespace

Q_DECLARE_METATYPE(QList<ZqColor>)

class TestNodeFrame : public QObject
{
    Q_OBJECT
private slots:
    void recordStandsForTheFullColour_data();
    void recordStandsForTheFullColour();
    void readerFollowsEachRecordOfARun();
    void countedResetLeavesUnlistedRecordsAlone_data();
    void countedResetLeavesUnlistedRecordsAlone();
    void countedResetsNeverMeetAnOldStamp_data();
    void countedResetsNeverMeetAnOldStamp();
    void runsJoinOnlyNeighbours_data();
    void runsJoinOnlyNeighbours();
};

// Each row paints its colours ("0".."9") and resets ("r") one record and a
// full colour alike; after every step the colours, and the bytes each
// output layout makes of them, must be the same to the last bit. Each row
// runs twice: reset one record at a time, and reset as a layer's frame
// resets its records, by counting the record's block on.
void TestNodeFrame::recordStandsForTheFullColour_data()
{
    QTest::addColumn<QList<ZqColor>>("colours");
    QTest::addColumn<QString>("steps");

    const ZqColor orange(QColor(255, 128, 0));
    const ZqColor halfBlue = ZqColor::fromRgb8(0, 0, 255, 128);
    QTest::newRow("opaque rgb, frame after frame") << QList<ZqColor>{orange} << "r0r0r";
    QTest::newRow("half-transparent rgb over black and over itself")
        << QList<ZqColor>{halfBlue, orange} << "r0r10r00";
    QTest::newRow("extreme words, another profile, hue lock")
        << QList<ZqColor>{rgbWords(kOneWord, 1.0 - kOneWord, 0.3, 1.0, ColorUtils::GENERIC_RGBW, true),
                          rgbWords(1.0, 0.0, kOneWord, 1.0 - kOneWord, ColorUtils::FENROW_FLARE_ZRT, false)}
        << "r0r1r01";
    QTest::newRow("hsv") << QList<ZqColor>{ZqColor::fromHsv16(200, 40000, 50000), orange} << "r0r1r0";
    QTest::newRow("half-transparent hsv over rgb")
        << QList<ZqColor>{orange, ZqColor::fromHsv16(90, 65535, 65535, 30000)} << "r01r1";
    QTest::newRow("yxy") << QList<ZqColor>{ZqColor::fromxyY(0.3, 0.35, 0.6), halfBlue} << "r0r01r10";
    QTest::newRow("levels kept by a reset")
        << QList<ZqColor>{levels({65535, 1000, 20000, 30000, 40000}, 1.0), orange} << "r0rr1r";
    QTest::newRow("half-transparent levels over rgb and levels")
        << QList<ZqColor>{levels({65535, 1000, 20000, 30000, 40000}, 0.5), orange} << "r10r0r";
    QTest::newRow("rgb carrying levels") << QList<ZqColor>{[] {
        ZqColor c = levels({65535, 500, 600, 700, 800}, 1.0);
        c.setRgb16(100, 200, 300);
        return c;
    }(), orange} << "r0r1r0";
    QTest::newRow("invalid") << QList<ZqColor>{ZqColor(), orange} << "r0r10r";
    QTest::newRow("fresh record, never reset") << QList<ZqColor>{halfBlue} << "0r0";
}

void TestNodeFrame::recordStandsForTheFullColour()
{
    QFETCH(QList<ZqColor>, colours);
    QFETCH(QString, steps);

    for (const bool counted : {false, true}) {
        Record record;
        NodeFrame& frame = *record.frame;
        const std::vector<NodeFrame::Run> runs{{&frame, 1}};
        FullRecord full;
        for (int s = 0; s < steps.size(); ++s) {
            const QChar step = steps.at(s);
            if (step == QLatin1Char('r')) {
                if (counted)
                    NodeFrame::resetAll(runs);
                else
                    frame.reset();
                full.reset();
            } else {
                const ZqColor& c = colours.at(step.digitValue());
                // Odd steps lay the colour through a paint made once, as a group does.
                if (s % 2)
                    frame.paint(NodeFrame::Paint(c));
                else
                    frame.paint(c);
                full.blend(c);
            }
            const QString where = QStringLiteral("after step %1 of %2%3")
                                      .arg(s)
                                      .arg(steps, counted ? QStringLiteral(", counted") : QString());
            const QString diff = differences(frame.colour(), full.colour);
            QVERIFY2(diff.isEmpty(), qPrintable(where + diff));
            // The map's pixel, where the record gives it, is the full colour's.
            quint32 screen = 0;
            if (frame.screenRgb(&screen))
                QCOMPARE(QRgb(screen),
                         ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(full.colour).rgb());
            for (const Layout& layout : kLayouts) {
                setLayout(frame.output(), layout);
                frame.convert();
                QCOMPARE(bytesOf(frame.output()), bytesOf(full.colour, layout));
            }
        }
    }
}

// A reader makes a run of one colour once; a neighbour that differs in any
// field (a word, the profile, the hue lock) or holds a full colour is read
// as itself.
void TestNodeFrame::readerFollowsEachRecordOfARun()
{
    const ZqColor orange(QColor(255, 128, 0));
    ZqColor locked = orange;
    locked.setNChannelHuelockEnabled(true);
    const QList<ZqColor> colours{orange,
                                 orange,
                                 ZqColor::fromRgb8(255, 128, 0, 255, ColorUtils::GENERIC_RGBW),
                                 locked,
                                 ZqColor::fromRgb8(255, 128, 1),
                                 levels({65535, 1, 2, 3, 4}, 1.0),
                                 ZqColor::fromRgb8(255, 128, 0, 254),
                                 orange};
    std::vector<std::unique_ptr<Record>> records;
    for (const ZqColor& c : colours) {
        records.push_back(std::make_unique<Record>());
        records.back()->frame->reset();
        records.back()->frame->paint(c);
    }
    NodeFrame::Reader reader;
    for (int i = 0; i < colours.size(); ++i) {
        const NodeFrame& frame = *records[size_t(i)]->frame;
        const QString diff = differences(reader.colour(frame), frame.colour());
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("record %1:").arg(i) + diff));
    }
}

namespace {

// Records handed out one after another: on a pool with no other records
// out, they share one block and lie in address order.
std::vector<std::unique_ptr<Record>> records(int count)
{
    std::vector<std::unique_ptr<Record>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_unique<Record>());
    return list;
}

std::vector<NodeFrame::Run> runsOf(const std::vector<std::unique_ptr<Record>>& list, const QList<int>& order)
{
    std::vector<NodeFrame*> frames;
    for (int i : order)
        frames.push_back(list[size_t(i)]->frame);
    return NodeFrame::runsOf(frames);
}

// Reset: opaque black, which the map shows.
bool isBlack(const NodeFrame& frame)
{
    const ZqColor c = frame.colour();
    return c.spec() == ZqColor::Rgb && c.isBlack() && c.alphaF() == 1.0 && !frame.displaySet();
}

} // namespace

// A layer's frame resets the records it lists; a record of the same block it
// does not list (a deleted fixture's node an undo keeps) keeps its colour.
void TestNodeFrame::countedResetLeavesUnlistedRecordsAlone_data()
{
    QTest::addColumn<QList<int>>("listed");

    QTest::newRow("all of the block") << QList<int>{0, 1, 2};
    QTest::newRow("all but the last") << QList<int>{0, 1};
    QTest::newRow("all but the middle") << QList<int>{0, 2};
    QTest::newRow("one listed twice, another not") << QList<int>{0, 0, 1};
    QTest::newRow("out of address order") << QList<int>{2, 1, 0};
    QTest::newRow("none") << QList<int>{};
}

void TestNodeFrame::countedResetLeavesUnlistedRecordsAlone()
{
    QFETCH(QList<int>, listed);
    const ZqColor orange(QColor(255, 128, 0));
    const auto list = records(3);
    for (const auto& r : list)
        r->frame->paint(orange);
    const std::vector<NodeFrame::Run> runs = runsOf(list, listed);
    // Twice: a second frame must not undo the first.
    for (int frame = 0; frame < 2; ++frame) {
        NodeFrame::resetAll(runs);
        for (int i = 0; i < 3; ++i) {
            const NodeFrame& record = *list[size_t(i)]->frame;
            if (listed.contains(i))
                QVERIFY2(isBlack(record), qPrintable(QStringLiteral("record %1, frame %2").arg(i).arg(frame)));
            else
                QCOMPARE(record.colour(), orange);
        }
        list[0]->frame->paint(orange);
    }
}

// Frames counted on while a record is not used, however many, leave it
// reset when it is next read; a record handed out after them is new.
void TestNodeFrame::countedResetsNeverMeetAnOldStamp_data()
{
    QTest::addColumn<int>("frames");

    for (int frames : {1, 127, 128, 129, 255, 256, 257, 512, 1000})
        QTest::addRow("%d frames", frames) << frames;
}

void TestNodeFrame::countedResetsNeverMeetAnOldStamp()
{
    QFETCH(int, frames);
    const ZqColor orange(QColor(255, 128, 0));
    auto list = records(2);
    const std::vector<NodeFrame::Run> runs = runsOf(list, {0, 1});
    // Counting frames on that touch neither record, after the first was painted.
    for (int warm = 0; warm < 3; ++warm) {
        list[0]->frame->paint(orange);
        for (int f = 0; f < frames; ++f)
            NodeFrame::resetAll(runs);
        QVERIFY2(isBlack(*list[0]->frame), qPrintable(QStringLiteral("after %1 rounds").arg(warm)));
    }
    // The second record goes back and a new one takes its place, mid-count.
    list[1].reset();
    list[1] = std::make_unique<Record>();
    QVERIFY(!list[1]->frame->colour().isValid());
    QVERIFY(list[1]->frame->displaySet());
}

// The walks over a layer and a group follow runs of records that lie one
// after another; a run must never take in a record the list does not hold,
// nor lose or reorder one it does.
void TestNodeFrame::runsJoinOnlyNeighbours_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("runs"); // first index and length, pair by pair

    QTest::newRow("empty") << QList<int>{} << QList<int>{};
    QTest::newRow("one") << QList<int>{3} << QList<int>{3, 1};
    QTest::newRow("all neighbours") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 6};
    QTest::newRow("a gap") << QList<int>{0, 1, 3, 4} << QList<int>{0, 2, 3, 2};
    QTest::newRow("descending") << QList<int>{2, 1, 0} << QList<int>{2, 1, 1, 1, 0, 1};
    QTest::newRow("repeated") << QList<int>{1, 1, 2} << QList<int>{1, 1, 1, 2};
    QTest::newRow("out of order") << QList<int>{4, 5, 0, 1, 2} << QList<int>{4, 2, 0, 3};
}

void TestNodeFrame::runsJoinOnlyNeighbours()
{
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, runs);
    NodeFrame records[6];
    std::vector<NodeFrame*> list;
    for (int i : order)
        list.push_back(records + i);
    QList<int> found;
    for (const NodeFrame::Run& run : NodeFrame::runsOf(list))
        found << int(run.first - records) << int(run.count);
    QCOMPARE(found, runs);
}

LP_TEST_MAIN(TestNodeFrame)
#include "tst_nodeframe.moc"
