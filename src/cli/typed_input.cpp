#include "typed_input.h"

#include <QMetaObject>
#include <QPointer>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

// Shared with the reading thread, which may outlive the object: a read from
// the keyboard cannot be cancelled, so the thread is left to end with the program.
struct TypedInput::Reader {
    std::mutex mutex;
    QPointer<TypedInput> owner;

    void post(const std::function<void(TypedInput*)>& deliver)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (TypedInput* target = owner.data())
            QMetaObject::invokeMethod(target, [target, deliver] { deliver(target); }, Qt::QueuedConnection);
    }
};

TypedInput::TypedInput(QObject* parent) : QObject(parent), reader_(std::make_shared<Reader>())
{
    reader_->owner = this;
}

TypedInput::~TypedInput()
{
    std::lock_guard<std::mutex> lock(reader_->mutex);
    reader_->owner.clear();
}

void TypedInput::start()
{
    std::thread([reader = reader_] {
        std::string line;
        bool overlong = false;
        auto deliver = [&] {
            if (overlong) {
                reader->post([](TypedInput* input) { emit input->overlongLineTyped(); });
            } else {
                const QString text = QString::fromLocal8Bit(line.data(), qsizetype(line.size())).trimmed();
                reader->post([text](TypedInput* input) { emit input->lineTyped(text); });
            }
            line.clear();
            overlong = false;
        };
        // One line is one entry, however long: an overlong one is kept no further than its limit.
        for (int c = std::getc(stdin); c != EOF; c = std::getc(stdin)) {
            if (c == '\n')
                deliver();
            else if (line.size() < size_t(longestLine))
                line.push_back(char(c));
            else
                overlong = true;
        }
        if (!line.empty() || overlong)
            deliver();
        reader->post([](TypedInput* input) { emit input->inputEnded(); });
    }).detach();
}
