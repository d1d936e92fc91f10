#include "desktop/tone_player.h"

#include <QElapsedTimer>
#include <QThread>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#endif
#include <QtMath>
#include <cmath>

QByteArray sineTonePcm(int frequencyHz, int durationMs, int sampleRate)
{
    const int samples = sampleRate * qMax(0, durationMs) / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < samples; ++i)
        out[i] = static_cast<qint16>(12000 * std::sin(2 * M_PI * frequencyHz * i / double(sampleRate)));
    return pcm;
}

#ifdef Q_OS_WIN
// Windows' own beep: it plays the tone and returns when it has ended. Beep
// takes 37 to 32767 Hz; a system without a sound device returns at once,
// and the time is then waited out silently.
void playTone(int frequencyHz, int durationMs)
{
    if (durationMs <= 0)
        return;
    QElapsedTimer played;
    played.start();
    if (frequencyHz >= 37 && frequencyHz <= 32767)
        Beep(DWORD(frequencyHz), DWORD(durationMs));
    const qint64 rest = durationMs - played.elapsed();
    if (rest > 0)
        QThread::msleep(rest);
}
#else
void playTone(int frequencyHz, int durationMs)
{
    if (durationMs <= 0)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format) || frequencyHz <= 0) {
        QThread::msleep(durationMs);
        return;
    }
    const QByteArray pcm = sineTonePcm(frequencyHz, durationMs, format.sampleRate());
    QAudioSink sink(device, format);
    sink.setBufferSize(pcm.size());
    QIODevice* output = sink.start();
    if (output)
        output->write(pcm);
    // The sound system plays from its own buffer while this thread waits.
    QThread::msleep(durationMs);
    sink.stop();
}
#endif
