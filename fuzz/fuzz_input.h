#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Takes a fuzzer's input apart byte by byte; past its end it gives zeros and
// empty pieces.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
    bool atEnd() const { return left_ == 0; }
    uint8_t byte()
    {
        if (left_ == 0)
            return 0;
        --left_;
        return *data_++;
    }
    QByteArray bytes(size_t n)
    {
        n = std::min(n, left_);
        QByteArray taken(reinterpret_cast<const char*>(data_), qsizetype(n));
        data_ += n;
        left_ -= n;
        return taken;
    }

private:
    const uint8_t* data_;
    size_t left_;
};
