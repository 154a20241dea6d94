// Settings of the base database (BaseDbPath/DbNameOrg), which keeps what
// the next start needs while the user works on a sample database: read and
// written on a connection (CnBase) and a recordset of their own, with the
// rules of GetDt and PutDt.
#pragma once

#include "platform/db/recordset.h"
#include "platform/os/value.h"

#include <QString>

namespace ros {

db::Recordset& RsBase();

// As GetDt, on the base database; the quiet flag plays the part of
// GetDt's ignore-error flag. Raises only a fault of the file outside a
// hold, as GetDt does.
Value GetDtFromBase(const QString& table, const QString& column, bool quiet = false);
// As PutDt, on the base database. False when nothing was written: the
// base table could not be opened (its box shown), or the update still
// failed after ten tries ("DB更新失敗 Rs.Update" logged and the "Warning!"
// box shown); the caller goes on without raising. A column the table lacks
// raises, and so does a fault of the file met opening the table outside a
// hold (held in one: false, no box).
[[nodiscard]] bool PutDtToBase(const QString& table, const QString& column, const Value& value);

int BaseRsOpen(const QString& sql, bool readOnly, const QString& path, bool forwardOnly, bool silent);
void BaseRsClose();
// Open CnBase on path (empty: the current database). An open CnBase is
// kept when it is already on that file. 0 or -1.
int BaseCnOpen(const QString& path);
bool BaseRsUpdateTry(db::Recordset& rs);
// Up to 10 tries, Wait of 10, 20, ... 5120 ms after each failure; then
// the failure is logged, the "Warning!" box shown and false returned. A
// write the disk refused (a fault of the file other than a lock), or one
// that went through but whose read-back failed, is not tried again: its
// fault is held (false, no box) or raised.
[[nodiscard]] bool BaseRsUpdateRetry(db::Recordset& rs);

}  // namespace ros
