#pragma once

// The INF of the registration program's tests: a model with a language monitor and an AddReg
// section, one without either, and source disks for the 9x store copy.
inline constexpr char kQelInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\nQel=Models\r\n"
    "[Models]\r\n\"Qel Laser 5\"=QEL5\r\n\"Qel Plain\"=PLAIN\r\n"
    "[QEL5]\r\nCopyFiles=QEL5.Files\r\nDataSection=DataSect\r\nLanguageMonitor=\"Qel Monitor,qellm.dll\"\r\n"
    "AddReg=QEL5.Reg\r\n"
    "[PLAIN]\r\nCopyFiles=QEL5.Files\r\nDataSection=DataSect\r\n"
    "[DataSect]\r\nDriverFile=qeldrv.dll\r\nConfigFile=qelui.dll\r\nHelpFile=qel.chm\r\nDataFile=qel.gpd\r\n"
    "DefaultDataType=RAW\r\n"
    "[QEL5.Files]\r\nqeldrv.dll\r\nqelui.dll\r\nqel.gpd\r\n"
    "[QEL5.Reg]\r\nHKLM,\"Software\\Qel\",Model,0,\"Qel 5\"\r\n"
    "[SourceDisksNames]\r\n1=\"Qel Disk\",qel.cab,,sub\r\n";
