// An engine file on the process-wide state: refused once for each object
// it names.
void pass()
{
    use(gModel.Time_Table, gSettings.試行回数, gFlags.StopFlag, gRun.TrialNo);
    use(gDialog.DialogValue, gPaths.MyPath, gApp.ProcStatus);
}
