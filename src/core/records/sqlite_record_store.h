#pragma once

#include "records/file_identity.h"
#include "records/record_store.h"

#include <QSqlDatabase>
#include <QString>

// The records in an SQLite file through Qt SQL. Several lanes (each with its
// own store, in its own thread) and several processes share one file: every
// change is one IMMEDIATE transaction, and a store waits for another's
// transaction to end instead of failing. A committed row survives a power
// cut (WAL journal, synchronous FULL). Open, use and destroy a store in one
// thread.
class SqliteRecordStore : public RecordStore {
public:
    enum class Folder {
        MustExist,      // a chosen file: a missing folder is more likely a typing mistake
        MachineDefault, // the station PC's file: every operator account writes it
    };
    SqliteRecordStore(const QString& path, const QString& connectionName, Folder folder = Folder::MustExist);
    ~SqliteRecordStore() override;

    const QString& path() const { return path_; }

    bool open(QString* error) override;
    bool openForReading(QString* error) override;
    bool wasCreated() const override { return created_; }
    bool isReachable() override;
    bool isStoreOpened() override;
    bool keepsHourCounts() const override { return open_ && hourCounts_; }
    AddressClaim claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                              std::optional<quint16> typedAddress) override;
    qint64 insertRecord(const StationRecord& record, QString* error) override;
    bool finishRecord(const StationRecord& record, QString* error) override;
    int closeInterrupted(const QString& station, QString* error,
                         QList<quint16>* addresses = nullptr) override; // -1 on failure
    std::optional<quint16> peekNextAddress(const AddressPolicy& policy, const QString& addressSpace) override;
    std::optional<QSet<quint16>> usedAddresses(const QString& addressSpace, QString* error) override;
    QList<StationRecord> records(const RecordQuery& query, QString* error) override;
    QList<StationRecord> reusedAddresses(QString* error) override;

    // How long a store waits for another one's transaction before it gives up.
    static constexpr int busyTimeoutMs = 15000;

private:
    bool checkPlace(QString* error) const;
    bool makeMachineFile(QString* error) const;
    // Write: the station's; Look: one who may write, only looking;
    // ReadOnly: one who may only read the file.
    enum class Access { Write, Look, ReadOnly };
    bool connect(QString* error, Access access = Access::Write);
    bool prepareSchema(QString* error);
    bool checkStructure(QString* error);
    // What is gone of the tables and columns the store needs; nothing when the file could not say.
    std::optional<QStringList> missingColumns(QString* problem);
    QString damagedText(const QStringList& missing) const;
    QString explainedFailure(const QString& said);
    // What openForReading reads: a store as it is (version 1 through views as version 2 shows it).
    bool checkReadable(QString* error);
    AddressClaim claimInTransaction(const StationRecord& attempt, const AddressPolicy& policy,
                                    std::optional<quint16> typedAddress);
    qint64 insertInTransaction(const StationRecord& record, QString* error);
    bool finishInTransaction(const StationRecord& record, QString* error);
    bool isOpen(QString* error) const;
    // Open, and still the file opened: linked at its path with the same
    // identity, an SQLite file, the same store id. Run inside a transaction.
    bool isStillOpenedStore(QString* error);
    QSqlDatabase database() const;

    QString path_;
    QString connectionName_;
    Folder folder_;
    bool open_ = false;
    bool created_ = false;
    bool hourCounts_ = false;
    std::optional<FileIdentity> identity_;
    QString storeId_;
};
