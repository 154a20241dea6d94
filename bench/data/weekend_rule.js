function JudgeKinmu() {
    if (勤務番号() != 2 || (曜日() != 1 && 曜日() != 7)) return 0;
    // a weekend day shift: not after a late shift, at most 4 a month
    if (前日勤務(1) == 3 || 勤務日数(2, 1) + 勤務日数(2, 7) > 4) return -1;
    return 0;
}
