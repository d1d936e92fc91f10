#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Lines typed (or sent by a barcode scanner, which types and ends with Enter)
// on standard input, read on a thread of their own so that the event loop
// never waits for the keyboard.
class TypedInput : public QObject {
    Q_OBJECT
public:
    explicit TypedInput(QObject* parent = nullptr);
    ~TypedInput() override;
    void start();

    // Longer lines are no entry a person or a scanner types: each is refused
    // once, whole, and none of it is taken.
    static constexpr int longestLine = 64;

signals:
    void lineTyped(const QString& line);
    void overlongLineTyped();
    void inputEnded();

private:
    struct Reader;
    std::shared_ptr<Reader> reader_;
};
