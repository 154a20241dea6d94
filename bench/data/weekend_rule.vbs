Function JudgeKinmu()
    JudgeKinmu = 0
    If 勤務番号() <> 2 Or (曜日() <> 1 And 曜日() <> 7) Then Exit Function
    ' a weekend day shift: not after a late shift, at most 4 a month
    If 前日勤務(1) = 3 Or 勤務日数(2, 1) + 勤務日数(2, 7) > 4 Then JudgeKinmu = -1
End Function
