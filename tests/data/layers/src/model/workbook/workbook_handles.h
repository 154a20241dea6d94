// The workbook handles (a header of the sheet side).
#pragma once
