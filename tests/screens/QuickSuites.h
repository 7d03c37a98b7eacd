// The screens' Qt Quick Test suites, run by one program (QuickSuitesMain.cpp): each registers what its
// QML tests use and runs them with Qt Quick Test's own arguments (-input DIR, test function names…).
#pragma once

int runPartsQuickTests(int argc, char **argv);
int runDetailPagesQuickTests(int argc, char **argv);
int runHomeQuickTests(int argc, char **argv);
int runBarsQuickTests(int argc, char **argv);
