#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rows of cells printed in aligned columns for a terminal: Chinese and other
// wide characters take two columns, so the columns line up on screen.
class TextTable {
public:
    void addRow(const QStringList& cells) { rows_.append(cells); }
    QString text() const;

    static int displayWidth(const QString& text);

private:
    QList<QStringList> rows_;
};
