// A group box that keeps its frame as a picture must look exactly like a
// plain one, also after every change that alters the frame.
#include "config_window/cached_group_box.h"

#include <QImage>
#include <QtTest>
#include <functional>

namespace {

// The largest difference of one colour channel between two pictures of the
// same size; drawing the frame through a picture may round a shade by one.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// Each box on an opaque parent of its own, so that the pictures hold what is behind it.
struct Pair {
    QWidget plainParent, cachedParent;
    QGroupBox* plain = new QGroupBox(QStringLiteral("当前配置"), &plainParent);
    CachedGroupBox* cached = new CachedGroupBox(QStringLiteral("当前配置"), &cachedParent);

    Pair()
    {
        for (QWidget* parent : {&plainParent, &cachedParent})
            parent->resize(240, 200);
        for (QGroupBox* box : {plain, static_cast<QGroupBox*>(cached)})
            box->setGeometry(10, 10, 169, 169);
    }
    void apply(const std::function<void(QGroupBox*)>& change)
    {
        change(plain);
        change(cached);
    }
    QImage picture(QWidget& parent) { return parent.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    int difference() { return largestDifference(picture(plainParent), picture(cachedParent)); }
};

} // namespace

class CachedGroupBoxTest : public QObject {
    Q_OBJECT
private slots:
    void looksLikeAPlainGroupBoxAfterEachChange()
    {
        Pair pair;
        QVERIFY2(pair.difference() <= 1, "as built");
        const QList<QPair<const char*, std::function<void(QGroupBox*)>>> changes{
            {"other title", [](QGroupBox* b) { b->setTitle(QStringLiteral("监视窗口")); }},
            {"no title", [](QGroupBox* b) { b->setTitle(QString()); }},
            {"larger", [](QGroupBox* b) { b->resize(220, 180); }},
            {"disabled", [](QGroupBox* b) { b->setEnabled(false); }},
            {"bigger font", [](QGroupBox* b) { b->setFont(QFont(b->font().family(), 16)); }},
            {"dark palette", [](QGroupBox* b) { b->setPalette(QPalette(Qt::darkBlue)); }},
            {"checkable", [](QGroupBox* b) { b->setCheckable(true); }},
            {"unchecked", [](QGroupBox* b) { b->setChecked(false); }},
        };
        for (const auto& [name, change] : changes) {
            pair.apply(change);
            QVERIFY2(pair.difference() <= 1, name);
        }
    }
};

QTEST_MAIN(CachedGroupBoxTest)
#include "test_cached_group_box.moc"
