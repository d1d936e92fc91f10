#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

// Every frame on standard error, one line each, when switched on:
//   12:04:31.207 -> <the request's bytes in spaced hex>  read request 1 at 1200 Bps
//   12:04:31.569 <- <the reply's bytes>  read reply: type 定帧, ...
//   12:04:31.570 -- line 2400,n,8,1
class TraceSink {
public:
    explicit TraceSink(bool enabled, FILE* stream = stderr) : enabled_(enabled), stream_(stream) {}

    bool enabled() const { return enabled_; }
    void sent(const QByteArray& bytes, const QString& meaning) const;
    void received(const QByteArray& bytes, const QString& meaning) const;
    void note(const QString& text) const;

private:
    void line(const char* direction, const QString& text) const;

    bool enabled_;
    FILE* stream_;
};
