/*
 * Answers the records view's questions one at a time, over a reader that stays open between them.
 * The reader is replaced when the location differs and dropped after an error, so the next
 * question opens it afresh.
 */
#include "station_window/records_worker.h"

#include "records/records_reader.h"

RecordsWorker::RecordsWorker()
{
    // Queued signals between threads need both types registered.
    qRegisterMetaType<RecordsQuestion>();
    qRegisterMetaType<RecordsAnswer>();
}

RecordsWorker::~RecordsWorker() = default;

void RecordsWorker::answer(const RecordsQuestion& question)
{
    // With latest at 7, question 5 ends here without an answered signal, while question 7 is read.
    if (question.number < latest.load())
        return;
    RecordsAnswer answer;
    answer.number = question.number;
    answer.unit = question.unit.has_value();
    if (!reader_ || reader_->location() != question.location) {
        reader_ = std::make_unique<RecordsReader>(question.location, QStringLiteral("records-view"));
        if (!reader_->open(&answer.error)) {
            reader_.reset();
            emit answered(answer);
            return;
        }
    }
    if (question.unit) {
        if (const auto found = reader_->unitAttempts(*question.unit, 1000, &answer.error))
            answer.records = *found;
    } else if (const auto figures = reader_->figures(question.filter, &answer.error)) {
        answer.figures = *figures;
        if (const auto newest = reader_->newest(question.filter, 0, question.pageSize, &answer.error))
            answer.records = *newest;
    }
    // A store that failed is opened afresh next time (a file put back, a server back).
    if (!answer.error.isEmpty())
        reader_.reset();
    emit answered(answer);
}
