/*
 * Checks the combo box that lists the show files stored on the active controller, followed by
 * project shows that have no stored file. StoringController supplies the file list, the connection
 * state and the naming rule, and init() makes it the active controller. Most tests set these and
 * the project's show names first and then build a StoredShowChooser, so they see what its
 * constructor fills in. The paint test runs the list's delegate under NotingStyle, which records
 * what is about to be drawn, and then looks at the pixels as well.
 */
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "shows/storedshowchooser.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

namespace {
// A device controller that stores show files under upper-case names.
class StoringController : public Controller
{
public:
    StoringController() : Controller(nullptr, ControllerType::Fenrow)
    {
        setConnectable(true);
        setUid(QStringLiteral("{storing}"));
    }
    QStringList getShowFilenames() const override { return files; }
    bool isConnected() override { return online; }
    // The chooser compares names in this form: a project show "Dawn" becomes "DAWN.SHO" before it
    // is looked up among the stored files.
    QString showName2FileName(const QString& name) override { return name.toUpper() + QStringLiteral(".SHO"); }

    QStringList files;
    bool online = false;
};

// Notes how each item was asked to be drawn.
class NotingStyle : public QProxyStyle
{
public:
    struct Drawn
    {
        QString text;
        QColor textColor;
        int weight;
    };
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // For this element Qt passes a QStyleOptionViewItem, which makes the cast valid. The
        // option is noted after the delegate has set its colour and font, and still goes to the
        // base style so that real pixels appear.
        if (element == CE_ItemViewItem) {
            const auto* item = static_cast<const QStyleOptionViewItem*>(option);
            drawn << Drawn {item->text, item->palette.color(QPalette::Text), item->font.weight()};
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl() is a const override and still has to record.
    mutable QList<Drawn> drawn;
};

QStringList items(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}
} // namespace

class TestStoredShowChooser : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_bed = new ShowTestBed;
        m_controller = new StoringController;
        // The controller has to be in the model before it can be made active, since it is chosen
        // by its uid.
        ControllerModel::Instance()->appendController(m_controller);
        ControllerModel::Instance()->setActiveController(m_controller->uid());
    }
    void cleanup()
    {
        // The model lets go of the controller first, because the test owns it and deletes it right
        // after.
        ControllerModel::Instance()->setActiveController(QString());
        ControllerModel::Instance()->clearRealControllers();
        delete m_controller;
        delete m_bed;
    }

    void listsStoredThenProjectOnlyShows_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shows");
        QTest::addColumn<QStringList>("expected");
        // A file listed twice is shown once, at the place where it first appears.
        QTest::newRow("name listed twice") << QStringList {"A.SHO", "B.SHO", "A.SHO"} << QStringList()
                                           << QStringList {"A.SHO", "B.SHO"};
        // Dusk maps to DUSK.SHO, which is already stored, so only Dawn is appended.
        QTest::newRow("stored project show") << QStringList {"DUSK.SHO"} << QStringList {"Dusk", "Dawn"}
                                             << QStringList {"DUSK.SHO", "DAWN.SHO"};
        // Stored names are matched with case: a differently cased file is another one.
        QTest::newRow("case counts") << QStringList {"dusk.SHO"} << QStringList {"Dusk"}
                                     << QStringList {"dusk.SHO", "DUSK.SHO"};
        QTest::newRow("nothing at all") << QStringList() << QStringList() << QStringList();
    }
    void listsStoredThenProjectOnlyShows()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shows);
        QFETCH(QStringList, expected);
        m_controller->files = stored;
        nameShows(shows);
        StoredShowChooser chooser;
        QCOMPARE(items(chooser), expected);
        // The first entry is selected from the start; an empty combo box has index -1.
        QCOMPARE(chooser.currentIndex(), expected.isEmpty() ? -1 : 0);
    }

    void projectOnlyShowsPaintBoldRedWhenConnected_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("connected") << true;
        QTest::newRow("disconnected") << false;
    }
    void projectOnlyShowsPaintBoldRedWhenConnected()
    {
        QFETCH(bool, online);
        m_controller->files = {"DUSK.SHO"};
        m_controller->online = online;
        nameShows({"Dawn"});
        StoredShowChooser chooser;
        QCOMPARE(items(chooser), (QStringList {"DUSK.SHO", "DAWN.SHO"}));

        auto* style = new NotingStyle;
        QApplication::setStyle(style); // the application owns it
        QList<QImage> images;
        for (int row = 0; row < chooser.count(); ++row) {
            QImage image(160, 24, QImage::Format_RGB32);
            // The white ground matters for hasRed(): red found later can only come from what the
            // delegate painted.
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(chooser.view());
            option.rect = image.rect();
            // Only the enabled state is kept, so a selection or hover look cannot change the text
            // colour under test.
            option.state = QStyle::State_Enabled;
            // Calling the delegate directly paints one row into the image without opening the
            // popup.
            chooser.view()->itemDelegate()->paint(&painter, option, chooser.model()->index(row, 0));
            images << image;
        }
        QCOMPARE(style->drawn.size(), 2);
        QCOMPARE(style->drawn.at(0).text, QStringLiteral("DUSK.SHO"));
        QCOMPARE(style->drawn.at(1).text, QStringLiteral("DAWN.SHO"));
        QVERIFY(style->drawn.at(0).textColor != QColor(Qt::red));
        QCOMPARE(style->drawn.at(1).textColor == QColor("#ff0000"), online);
        QCOMPARE(style->drawn.at(1).weight == QFont::Bold, online);
        // Measured against the stored row, the project-only row is heavier by exactly the step
        // from Normal to Bold when connected, and equally heavy when not.
        QCOMPARE(style->drawn.at(1).weight, style->drawn.at(0).weight + (online ? QFont::Bold - QFont::Normal : 0));
        QVERIFY(!hasRed(images.at(0)));
        QCOMPARE(hasRed(images.at(1)), online);
        // Setting another style makes the application delete the noting style, so its records have
        // to be read before this.
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    void setCurrentShowMatchesExactly()
    {
        m_controller->files = {"ONE.SHO", "TWO.SHO"};
        StoredShowChooser chooser;
        // TWO is chosen first because ONE is the default. If a name that does not match reset the
        // selection, the later checks would see it.
        chooser.setCurrentShow(QStringLiteral("TWO.SHO"));
        QCOMPARE(chooser.currentText(), QStringLiteral("TWO.SHO"));
        chooser.setCurrentShow(QStringLiteral("one.sho"));
        QCOMPARE(chooser.currentText(), QStringLiteral("TWO.SHO"));
        chooser.setCurrentShow(QStringLiteral("THREE.SHO"));
        QCOMPARE(chooser.currentText(), QStringLiteral("TWO.SHO"));
    }

    void noActiveControllerGivesAnEmptyList()
    {
        nameShows({"Dawn"});
        ControllerModel::Instance()->setActiveController(QString());
        // The message comes from the constructor, so it has to be announced before the chooser is
        // built. With no controller there is no file name for Dawn either, and the list stays
        // empty.
        QTest::ignoreMessage(QtDebugMsg, "StoredShowChooser: no active controller");
        StoredShowChooser chooser;
        QCOMPARE(chooser.count(), 0);
    }

private:
    // The model's shows carry these names, one new show for each beyond the first.
    void nameShows(const QStringList& names)
    {
        ShowModel* model = ShowModel::Instance();
        if (names.isEmpty()) {
            model->clear();
            model->deleteUnusedShows();
            return;
        }
        // Shows are only added here, not removed: if the model holds more shows than names, the
        // extra ones keep their old names.
        while (model->listShows().size() < names.size())
            model->createNewShow();
        const QList<Show*> shows = model->listShows();
        for (int i = 0; i < names.size(); ++i)
            shows.at(i)->setName(names.at(i));
    }

    static bool hasRed(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only nearly pure red counts. A text edge blended half with white, about (255,
                // 128, 128), does not, so at least one solid pixel of a letter is needed.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    }

    ShowTestBed* m_bed = nullptr;
    StoringController* m_controller = nullptr;
};

LP_TEST_MAIN(TestStoredShowChooser)
#include "tst_storedshowchooser.moc"
