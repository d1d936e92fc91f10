#include "typed_input.h"

#include <QMetaObject>
#include <QPointer>
#include <cstdio>
#include <mutex>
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
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, stdin)) {
            const QString line = QString::fromLocal8Bit(buffer).trimmed();
            reader->post([line](TypedInput* input) { emit input->lineTyped(line); });
        }
        reader->post([](TypedInput* input) { emit input->inputEnded(); });
    }).detach();
}
