/*
 * Computes a sine tone as 16-bit samples and plays it on the default output while the calling
 * thread sleeps. Without a usable device or frequency only the sleep remains, so the caller's
 * timing stays the same.
 */
#include "platform/tone_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <QtMath>
#include <cmath>

QByteArray sineTonePcm(int frequencyHz, int durationMs, int sampleRate)
{
    // At 22050 Hz, 100 ms give 2205 samples, or 4410 bytes. The product has to fit an int, which
    // at that rate allows 97391 ms.
    const int samples = sampleRate * qMax(0, durationMs) / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < samples; ++i)
        out[i] = static_cast<qint16>(12000 * std::sin(2 * M_PI * frequencyHz * i / double(sampleRate)));
    return pcm;
}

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
    // Sized for the whole tone, because it is handed over in a single write.
    sink.setBufferSize(pcm.size());
    QIODevice* output = sink.start();
    if (output)
        output->write(pcm);
    // The sound system plays from its own buffer while this thread waits.
    QThread::msleep(durationMs);
    sink.stop();
}
