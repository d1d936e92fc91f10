#pragma once

#include "wire/reply_field_places.h"

#include <QByteArray>
#include <QString>

// The field's bytes as they stand in the frame; fewer or none where the
// frame ends earlier.
QByteArray replyFieldBytes(const QByteArray& frame, ReplyField field);

// The field's bytes as a number, high byte first; a byte the frame lacks counts 0.
int replyFieldValue(const QByteArray& frame, ReplyField field);

// The field's text as the window shows it ("定帧", "300Bps", "1", ...).
QString replyFieldText(const QByteArray& frame, ReplyField field);

// The field's name as the frame "当前配置" shows it ("传输类型", "频　　点", ...).
QString replyFieldCaption(ReplyField field);

// What "当前配置" shows for an unconfigured module: the defaults the module
// runs on, nothing for frequency and address, and the hardware number and
// software version from the reply.
QString unconfiguredFieldText(const QByteArray& reply, ReplyField field);
