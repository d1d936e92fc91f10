#pragma once

// Shared by the configuration file tests: file bytes, GBK text and the
// editor's values as one comparable record.
#include "config_window/option_selection.h"
#include "config_window/frm_main.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringEncoder>
#include <QtTest>

namespace configtest {

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// A module file as this program writes it, GBK with CR LF.
inline QByteArray moduleFile(const QString& byteLength, const QString& frameLength, const QString& lineBaud,
                             const QString& portBaud, const QString& frequency, const QString& address)
{
    return gbk(QStringLiteral("[载波模块配置文件]\r\n线上波特率=%1\r\n串口波特率=%2\r\n频　　　点=%3\r\n"
                              "模块地址=%4\r\n[传输类型]\r\n定字节长度=%5\r\n定帧长度=%6\r\n")
                   .arg(lineBaud, portBaud, frequency, address, byteLength, frameLength));
}

// What the editor shows: which option is selected and the six texts.
struct Editor {
    bool option1 = false;
    bool option2 = false;
    QString combo6, combo7, combo3, combo4, combo5, address;

    bool operator==(const Editor& other) const
    {
        return option1 == other.option1 && option2 == other.option2 && combo6 == other.combo6
            && combo7 == other.combo7 && combo3 == other.combo3 && combo4 == other.combo4
            && combo5 == other.combo5 && address == other.address;
    }
};

// Shown before an import; every value differs from what the test files hold.
inline const Editor before{true, false, QStringLiteral("5个字节"), QStringLiteral("96个字节"),
                           QStringLiteral("100Bps"), QStringLiteral("2400Bps"), QStringLiteral("65.8kHz"),
                           QStringLiteral("9")};

inline char* toString(const Editor& e)
{
    const QString text = QStringLiteral("{%1%2 | %3 | %4 | %5 | %6 | %7 | %8}")
                             .arg(e.option1 ? "Option1 " : "", e.option2 ? "Option2" : "", e.combo6,
                                  e.combo7, e.combo3, e.combo4, e.combo5, e.address);
    return qstrdup(text.toUtf8().constData());
}

inline Editor editorOf(const FrmMain& w)
{
    return {ui(w).Option1->isChecked(), ui(w).Option2->isChecked(), ui(w).Combo6->currentText(), ui(w).Combo7->currentText(),
            ui(w).Combo3->currentText(), ui(w).Combo4->currentText(), ui(w).Combo5->currentText(), ui(w).DA_Address->text()};
}

// Puts values into the editor as the operator would: list texts through
// their change handlers.
inline void setEditor(FrmMain& w, const Editor& e)
{
    setOptionSelected(ui(w).Option1, e.option1);
    setOptionSelected(ui(w).Option2, e.option2);
    w.setListText(ui(w).Combo6, e.combo6);
    w.setListText(ui(w).Combo7, e.combo7);
    w.setListText(ui(w).Combo3, e.combo3);
    w.setListText(ui(w).Combo4, e.combo4);
    w.setListText(ui(w).Combo5, e.combo5);
    ui(w).DA_Address->setText(e.address);
}

// The codes the editor's lists have given, in write-request order.
inline QStringList listCodes(const FrmMain& w)
{
    return {w.formState().lengthCode, w.formState().lineBaudCode, w.formState().portBaudCode, w.formState().frequencyCode};
}

} // namespace configtest

Q_DECLARE_METATYPE(configtest::Editor)
