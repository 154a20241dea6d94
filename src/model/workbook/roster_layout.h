// Where things lie on the roster workbook's sheets: rows, columns and the
// names of every cell and block the program and the workbook share. The
// layout is described for people in docs/workbook.md; keep the two in step.
//
// The roster sheet 人員配置表 has a fixed frame of 228 rows and 153 columns
// (A1:EW228, the block the web site publishes from row 3): member rows
// 10..159 (150 members), day columns D..AH (31 days), the per-member
// tallies to the right of the days, the previous-period blocks and the past
// totals further right, the per-day tallies under the members, and a
// hidden column pair of control cells. Rows of absent members and columns
// of absent days or shift kinds are hidden, so a 30-member, 30-day roster
// reads as one compact table.
#pragma once

#include <QString>

namespace ros::book {

// Sheets.
inline QString sRoster() { return QStringLiteral("人員配置表"); }
inline QString sDb() { return QStringLiteral("DB"); }
inline QString sCmbList() { return QStringLiteral("CmbList"); }
inline QString sByShift() { return QStringLiteral("シフト別"); }
inline QString sShiftList() { return QStringLiteral("シフト一覧"); }
inline QString sDayShift() { return QStringLiteral("日別シフト"); }
inline QString sDayTime() { return QStringLiteral("日別"); }
inline QString sPerson() { return QStringLiteral("個人別"); }

// The module of the workbook's macros and the macros' names.
inline QString kModule() { return QStringLiteral("MyMainから起動"); }

// --- the roster sheet: frame
constexpr int kRows = 228;      // last row of the sheet
constexpr int kCols = 153;      // last column (EW)
constexpr int kMaxMembers = 150;
constexpr int kMaxDays = 31;
constexpr int kMaxKinds = 31;

// Header rows.
constexpr int rTitle = 1;     // D1 the title; A1:C1 the workplace label
constexpr int rStatus = 2;    // D2 `status`
constexpr int rPeriod = 3;    // B3 `年`, C3 `月`, D3 the period line
constexpr int rLegend = 4;    // legend of the shift kinds
constexpr int rLunar = 5;     // lunar date per day (when 旧暦表示)
constexpr int rHoliday = 6;   // `休日調査`: holiday mark per day
constexpr int rDate = 7;      // day of month
constexpr int rWeekday = 8;   // weekday
constexpr int rRokuyo = 9;    // rokuyo (when 旧暦表示)
constexpr int rFirstMember = 10;
constexpr int rLastMember = rFirstMember + kMaxMembers - 1;  // 159
// Per-day tallies under the members.
constexpr int rDayHead = 160;                       // label row
constexpr int rFirstKindDay = 161;                  // one row per shift kind
constexpr int rLastKindDay = rFirstKindDay + kMaxKinds - 1;  // 191
constexpr int rDayWorkers = 192;                    // staff at work
constexpr int rDayRequired = 193;                   // staff required
constexpr int rDayBalance = 194;                    // at work minus required
constexpr int rLastUsed = rDayBalance;

// Columns.
constexpr int cNo = 1;        // A: row number
constexpr int cId = 2;        // B: member ID (`List_要員配置表` column 1)
constexpr int cName = 3;      // C: name (`List_要員配置表` column 2)
constexpr int cFirstDay = 4;  // D: day 1
constexpr int cLastDay = cFirstDay + kMaxDays - 1;  // AH: day 31
// Per-member tallies.
constexpr int cFirstKindSum = 35;  // AI: one column per shift kind
constexpr int cLastKindSum = cFirstKindSum + kMaxKinds - 1;  // BM
constexpr int cWorkDays = 66;      // BN: days at work
constexpr int cRestDays = 67;      // BO: days off
constexpr int cHours = 68;         // BP: hours (shown when `TimeSum`)
constexpr int cHolidayWork = 69;   // BQ: work on holidays
constexpr int cGap1 = 70;          // BR
// Previous period.
constexpr int cFirstPrev = 71;     // BS: `先月_結果` column 1
constexpr int cLastPrev = cFirstPrev + 30;  // CW: column 31, the day before day 1
constexpr int cPrevLast = 102;     // CX: `先月_末日`
constexpr int cGap2 = 103;         // CY
constexpr int cFirstPast = 104;    // CZ: `過去計` column 1
constexpr int cLastPast = cFirstPast + 33;  // EG: column 34
// Option cells (visible, editable) in the header above the tallies.
constexpr int cOptionLabel = cFirstKindSum;  // AI..AM merged
constexpr int cOptionValue = 40;             // AN
constexpr int rOpt旧暦表示 = 2, rOptFixShift = 3, rOpt行列ハイライト = 4, rOptシート見出し = 5;
// Control cells (hidden columns EI:EJ): label, value.
constexpr int cCtlLabel = 139;  // EI
constexpr int cCtlValue = 140;  // EJ
enum CtlRow : int {
    ctlMember_Cnt = 1,
    ctlDay_Cnt,
    ctlShiftData,
    ctl行番号,
    ctl列番号,
    ctlTimeSum,
    ctlDbPath,
    ctlDbName,
    ctlDbPasswd,
    ctl前期勤務変更,
    ctl前期勤務復元,
    ctl先月_結果更新,
    ctl基準開始日,
    ctlLoading,  // TRUE between 基本情報設定(True) and 基本情報設定(False)
    ctlLast = ctlLoading
};
// The shape of the previous-period update mark and the two buttons.
inline QString shapeRecUpdate() { return QStringLiteral("rec更新"); }
inline QString shapeUpdate() { return QStringLiteral("★更新"); }
inline QString shapeRestore() { return QStringLiteral("戻"); }
inline QString menuUpdate() { return QStringLiteral("★前期勤務更新"); }
inline QString menuRestore() { return QStringLiteral("入力を戻す"); }

// The block the web site publishes of the roster sheet.
inline QString kPublishedBlock() { return QStringLiteral("A3:EW228"); }

// --- the sheet DB: the workbook's copy of what its macros read.
// Row 1 headings; shift kinds from row 2 in the order of the kinds table.
namespace dbsheet {
constexpr int rFirstKind = 2;
enum KindCol : int { cNo = 1, cName, cAbbr, cDayValue, cHours, cFill, cInk, cStart, cEnd, cLastKindCol = cEnd };
constexpr int cFirstRequired = 12;  // L: required staff, one column per day
constexpr int cSetLabel = 45;       // AS: settings label, AT: value
constexpr int cSetValue = 46;
enum SetRow : int { setRestSymbol = 1, setRestFill, setRestInk, setKindCount, setPeriodStart };
}  // namespace dbsheet

// --- the web-site sheets
namespace web {
// シフト別: SelectShift (B2); A4 the widest day's count; days from row 5.
constexpr int byShiftFirstDay = 5;
// シフト一覧: Shift_List_Sepalate (C2); dates row 4, weekdays row 5, kinds
// from row 6, then the totals.
constexpr int listFirstKind = 6;
// 日別シフト: DT_日別シフト (B1); A3 the largest count; kinds from row 4.
constexpr int dayShiftFirstKind = 4;
// 日別: No_Org (B1); members from row 9, 10-minute slots from column E.
constexpr int dayTimeFirstMember = 9;
constexpr int dayTimeFirstSlot = 5;
constexpr int dayTimeSlots = 162;  // 0:00 to 27:00
constexpr int dayTimeSlotMinutes = 10;
// 個人別: SelectIdx (C2); days from row 5, totals rows 37..40.
constexpr int personFirstDay = 5;
}  // namespace web

}  // namespace ros::book
