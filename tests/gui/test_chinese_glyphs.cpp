// Message boxes draw their Chinese in Simplified Chinese shapes, not in
// whatever the system falls back to. 关, 单 and 写 are drawn differently by
// Simplified Chinese and Japanese fonts, so the box's label is rendered as
// the application sets it up and compared with the same label drawn in an
// SC and in a JP font behind the same Latin family.
#include "desktop/application_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

namespace {

const QString chineseText = QStringLiteral("关单写 串口已经关闭");
const QString scFamily = QStringLiteral("Noto Sans CJK SC");
const QString jpFamily = QStringLiteral("Noto Sans CJK JP");

QImage drawn(QLabel* label)
{
    return label->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage drawnWithFallback(QLabel* label, const QString& cjkFamily)
{
    const QFont appFont = label->font();
    QFont font = appFont;
    font.setFamilies({appFont.family(), cjkFamily});
    label->setFont(font);
    const QImage image = drawn(label);
    label->setFont(appFont);
    return image;
}

} // namespace

class TestChineseGlyphs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void messageBoxDrawsSimplifiedChinese();
};

void TestChineseGlyphs::initTestCase()
{
    const QStringList families = QFontDatabase::families();
    if (!families.contains(scFamily) || !families.contains(jpFamily))
        QSKIP("needs the Noto Sans CJK fonts (Debian package fonts-noto-cjk) to compare shapes");
    useSimplifiedChineseGlyphs();
}

void TestChineseGlyphs::messageBoxDrawsSimplifiedChinese()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("carrier-config"), chineseText, QMessageBox::Ok);
    box.show();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);

    const QImage asShown = drawn(label);
    const QImage simplified = drawnWithFallback(label, scFamily);
    const QImage japanese = drawnWithFallback(label, jpFamily);
    QVERIFY2(simplified != japanese, "the SC and JP fonts draw these characters alike");
    QVERIFY(asShown == simplified);
    box.hide();
}

QTEST_MAIN(TestChineseGlyphs)
#include "test_chinese_glyphs.moc"
