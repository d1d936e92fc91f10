#pragma once

#include "system/operating_system.h"
#include "records/sql_record_store.h"

#include <QString>

// The records in an SQLite file through Qt SQL. Several lanes (each with its
// own store, in its own thread) and several processes share one file: every
// change is one IMMEDIATE transaction, and a store waits for another's
// transaction to end instead of failing. A committed row survives a power
// cut (WAL journal, synchronous FULL). Open, use and destroy a store in one
// thread.
class SqliteRecordStore : public SqlRecordStore {
public:
    enum class Folder {
        MustExist,      // a chosen file: a missing folder is more likely a typing mistake
        MachineDefault, // the station PC's file: every operator account writes it
    };
    SqliteRecordStore(const QString& path, const QString& connectionName, Folder folder = Folder::MustExist);

    const QString& path() const { return path_; }

    bool open(QString* error) override;
    bool openForReading(QString* error) override;
    bool wasCreated() const override { return created_; }
    bool isReachable() override;
    bool isStoreOpened() override;
    bool keepsHourCounts() const override { return open_ && hourCounts_; }

    // How long a store waits for another one's transaction before it gives up.
    static constexpr int busyTimeoutMs = 15000;

protected:
    bool isReady(QString* error) override;
    // Linked at its path with the same identity, an SQLite file, the same store id.
    bool isStillOpenedStore(QSqlQuery& query, QString* error) override;
    QString failureText(const QString& said) const override;
    // Tables or columns gone under a running station are named.
    QString explainedFailure(const QString& said) override;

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
    // What openForReading reads: a store as it is (version 1 through views as version 2 shows it).
    bool checkReadable(QString* error);
    bool isOpen(QString* error) const;
    // Open, and still the file opened.
    bool stillOpened();

    QString path_;
    Folder folder_;
    bool open_ = false;
    bool created_ = false;
    bool hourCounts_ = false;
    std::optional<FileIdentity> identity_;
    QString storeId_;
};
