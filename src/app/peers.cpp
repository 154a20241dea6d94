#include "app/peers.h"

#include "common/main_window_services.h"
#include "common/not_built.h"
#include "common/state.h"
#include "model/model_state.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/connection.h"
#include "platform/os/error.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/settings.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "model/prime_loader.h"
#include "store/password_change.h"
#include "store/small_queries.h"
#include "model/stored_rosters.h"
#include "store/upgrade.h"

#include <QDir>

namespace ros {

int AppAddTableField() { return AddTableField(); }

void AppReadPrimeData() { ReadPrimeData(); }

void App更新履歴消去() { 更新履歴消去(); }

void AppフラグNo基準設定() { フラグNo基準設定(gModel.Type_Table); }

QString AppCompactDb(const QString& file) { return CompactDb(file); }

bool AppShowDbPasswordDialog() { return ShowDbPasswordDialog(); }

int AppSaveShiftData(bool silent, bool roster, QString* failure) { return SaveShiftData(silent, roster, failure); }

void AppLoadLatestStoredPeriod(QDate* loaded) { LoadLatestStoredPeriod(loaded); }

}  // namespace ros
