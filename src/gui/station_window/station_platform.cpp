/*
 * Each tone is posted as an event to toneContext_, which lives on the tone thread, so the caller
 * returns at once.
 */
#include "station_window/station_platform.h"

#include "desktop/tone_player.h"

#include <QThread>

StationPlatform::StationPlatform() : toneThread_(new QThread), toneContext_(new QObject)
{
    toneThread_->setObjectName(QStringLiteral("station tones"));
    toneContext_->moveToThread(toneThread_);
    // The context belongs to that thread and is deleted there as it finishes.
    QObject::connect(toneThread_, &QThread::finished, toneContext_, &QObject::deleteLater);
    toneThread_->start();
}

StationPlatform::~StationPlatform()
{
    // A tone already playing ends by itself; those still waiting are dropped.
    toneThread_->quit();
    // A QThread must not be deleted while running.
    toneThread_->wait();
    delete toneThread_;
}

void StationPlatform::tone(int frequencyHz, int durationMs)
{
    QMetaObject::invokeMethod(toneContext_, [frequencyHz, durationMs] { playTone(frequencyHz, durationMs); },
                              Qt::QueuedConnection);
}
