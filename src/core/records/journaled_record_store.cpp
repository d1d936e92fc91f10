/*
 * Lets a lane go on working while the shared database is out of reach. Addresses are claimed from
 * blocks leased to the station and kept in its journal, and the shared store is asked only when a
 * block runs out or an address is typed. Attempts are written to the journal alone, whereas
 * queries read the shared store, so an attempt shows up in them only once it has been forwarded.
 * Every use of the shared store goes through shared(), which creates it on first use and reopens
 * it as needed.
 */
#include "records/journaled_record_store.h"

#include <QCoreApplication>

JournaledRecordStore::JournaledRecordStore(const QString& journalPath, const QString& station,
                                           const QString& sharedLocation, int leaseSize,
                                           const QString& connectionName)
    : journal_(journalPath, station, connectionName + QStringLiteral("-journal"))
    , station_(station)
    , sharedLocation_(sharedLocation)
    , sharedConnection_(connectionName + QStringLiteral("-shared"))
    , leaseSize_(leaseSize)
{
}

JournaledRecordStore::~JournaledRecordStore() = default;

bool JournaledRecordStore::open(QString* error)
{
    if (!journal_.open(error))
        return false;
    // Tried early, but its failure is ignored: the journal is enough to start with, and later
    // calls try again.
    shared(nullptr);
    return true;
}

bool JournaledRecordStore::openForReading(QString* error)
{
    // Reading needs the shared store only, so the journal is not opened here.
    QString ignored;
    SqlRecordStore* store = shared(error ? error : &ignored);
    return store != nullptr;
}

SqlRecordStore* JournaledRecordStore::shared(QString* error)
{
    // Created once and kept after a failed open, so a later call tries the same object again.
    if (!shared_)
        shared_ = createRecordStore(sharedLocation_, sharedConnection_);
    auto* store = dynamic_cast<SqlRecordStore*>(shared_.get());
    if (!store) {
        // A location the store could not take: it says why.
        shared_->open(error);
        return nullptr;
    }
    // open() connects again when the link was lost, and prepares the schema the first time.
    if (!store->open(error))
        return nullptr;
    // Stays true when the link is lost later: it tells that the store has been opened at least
    // once.
    sharedOpened_ = true;
    return store;
}

bool JournaledRecordStore::isReachable()
{
    QString problem;
    // Without the journal no attempt can be recorded, so nothing else counts if it does not
    // answer.
    if (!journal_.backlog(&problem))
        return false;
    // One unclaimed leased address under the last policy is enough for the next unit, even with
    // the shared store away. Before the first claim there is no last policy, and the shared store
    // decides.
    if (lastPolicy_ && lastPolicy_->kind != AddressPolicy::Kind::PerUnit
        && journal_.unclaimedCount(*lastPolicy_, lastSpace_).value_or(0) > 0)
        return true;
    // shared() goes first because it makes sure that shared_ exists and is open before it is
    // asked.
    return shared(nullptr) && shared_->isReachable();
}

bool JournaledRecordStore::isStoreOpened()
{
    // True until the shared store has been opened once, so a station started without it is not
    // reported as having lost its store.
    return !shared_ || !sharedOpened_ || shared_->isStoreOpened();
}

AddressClaim JournaledRecordStore::claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                                                std::optional<quint16> typedAddress)
{
    // Remembered for isReachable(), which is not told the policy or the space.
    lastPolicy_ = policy;
    lastSpace_ = attempt.addressSpace;
    if (policy.kind == AddressPolicy::Kind::PerUnit) {
        if (!typedAddress) {
            AddressClaim none;
            none.error = QCoreApplication::translate("RecordStore", "没有输入本模块的地址");
            return none;
        }
        return claimTyped(attempt, *typedAddress);
    }
    AddressClaim claim = journal_.claimLeased(attempt, policy);
    // Only an exhausted lease goes on to the shared store; a claim that succeeded or failed in
    // another way is final.
    if (claim.outcome != AddressClaim::Outcome::Exhausted)
        return claim;
    // The station's leases are used up: the lane leases more itself.
    QString error;
    SqlRecordStore* store = shared(&error);
    std::optional<AddressLease> lease;
    if (store)
        lease = store->takeLease(station_, policy, attempt.addressSpace, leaseSize_, &error);
    if (!lease) {
        // Kept apart from Exhausted: the policy may still have addresses, but no more could be
        // leased now.
        claim.outcome = AddressClaim::Outcome::LeaseExhausted;
        claim.error = error;
        return claim;
    }
    // claim still says Exhausted from the first try, which is now the right answer.
    if (lease->addresses.isEmpty())
        return claim; // the policy has no address left anywhere
    if (!journal_.addLease(*lease, &claim.error)) {
        // The lease is the station's in the shared store: found again when the station starts next.
        claim.outcome = AddressClaim::Outcome::Unavailable;
        return claim;
    }
    // The new block serves this claim and the ones after it: of ten leased addresses one is
    // claimed now, and nine wait in the journal for units that then need no shared store.
    return journal_.claimLeased(attempt, policy);
}

// The address is leased to this station alone (a list of one), then claimed
// in the journal like any leased address.
AddressClaim JournaledRecordStore::claimTyped(const StationRecord& attempt, quint16 address)
{
    AddressClaim claim;
    // Set at once, so that a refusal below still names the address typed.
    claim.address = address;
    AddressPolicy one;
    one.kind = AddressPolicy::Kind::List;
    one.list = {address};
    QString error;
    SqlRecordStore* store = shared(&error);
    const std::optional<AddressLease> lease =
        store ? store->takeLease(station_, one, attempt.addressSpace, 1, &error) : std::nullopt;
    if (!lease) {
        claim.error = QCoreApplication::translate("RecordStore", "输入的地址需要共享记录数据库确认未被使用，但现在无法访问它：%1")
                          .arg(error);
        return claim;
    }
    // An empty lease alone does not prove the address used: it may be leased to this station
    // already and wait unclaimed in the journal. If 7 was leased earlier but never claimed, the
    // count is 1 and typing 7 again goes on to the claim; with a count of 0 it is refused.
    if (lease->addresses.isEmpty() && journal_.unclaimedCount(one, attempt.addressSpace).value_or(0) == 0) {
        claim.outcome = AddressClaim::Outcome::AlreadyUsed;
        RecordQuery earlier;
        earlier.address = address;
        earlier.addressSpace = attempt.addressSpace;
        const QList<StationRecord> found = store->records(earlier, &error);
        // The refusal stands even when no earlier record is found; claim.earlier is then left
        // unset.
        if (!found.isEmpty())
            claim.earlier = found.first();
        return claim;
    }
    if (!journal_.addLease(*lease, &claim.error))
        return claim;
    StationRecord typed = attempt;
    claim = journal_.claimLeased(typed, one);
    return claim;
}

qint64 JournaledRecordStore::insertRecord(const StationRecord& record, QString* error)
{
    // The number returned is the journal's, not one from the shared store.
    return journal_.insertRecord(record, error);
}

bool JournaledRecordStore::finishRecord(const StationRecord& record, QString* error)
{
    return journal_.finishRecord(record, error);
}

int JournaledRecordStore::closeInterrupted(const QString& station, QString* error, QList<quint16>* addresses)
{
    // The journal was opened for one station, so it needs no name to know whose attempts to close.
    Q_UNUSED(station);
    return journal_.closeInterrupted(error, addresses);
}

std::optional<quint16> JournaledRecordStore::peekNextAddress(const AddressPolicy& policy, const QString& addressSpace)
{
    // The same order as claimAddress(): leased addresses first, the shared store only when there
    // are none.
    if (const std::optional<quint16> leased = journal_.peekLeased(policy, addressSpace))
        return leased;
    SqlRecordStore* store = shared(nullptr);
    return store ? store->peekNextAddress(policy, addressSpace) : std::nullopt;
}

std::optional<QSet<quint16>> JournaledRecordStore::usedAddresses(const QString& addressSpace, QString* error)
{
    // Asked of the shared store alone, since the journal knows only its own station's addresses.
    SqlRecordStore* store = shared(error);
    return store ? store->usedAddresses(addressSpace, error) : std::nullopt;
}

QList<StationRecord> JournaledRecordStore::records(const RecordQuery& query, QString* error)
{
    SqlRecordStore* store = shared(error);
    // An unreachable store also gives an empty list; only the error text tells it from a query
    // that found nothing.
    return store ? store->records(query, error) : QList<StationRecord>();
}

QList<StationRecord> JournaledRecordStore::reusedAddresses(QString* error)
{
    SqlRecordStore* store = shared(error);
    // As in records(), an empty list is good news only when no error was set.
    return store ? store->reusedAddresses(error) : QList<StationRecord>();
}
