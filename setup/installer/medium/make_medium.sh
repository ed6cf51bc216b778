#!/usr/bin/env bash
# Makes the installer's test medium from the tree's built modules:
#   make_medium.sh <build bin folder> <medium sources folder> <output folder> [module number ...]
# With module numbers, only a subset is made: setting.ini and the packages of those modules (with
# the files beside them), without texts, languages, utility, option package and variants.
# The medium is made in a sibling folder and renamed over the output at the end, so a failed run
# leaves the previous medium as it was.
set -euo pipefail

bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
out=$3
modules=("${@:4}")
work="$out.new"
rm -rf "$work"
mkdir -p "$work"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$work"' EXIT

device=QX7100
model="KVO QX7100/7150 GDI"
packages="$work/Package/Common/$device"

# A text file as media makers save their profile files: UTF-16LE with a byte-order mark, CR LF.
utf16() {
  mkdir -p "$(dirname "$2")"
  { printf '\xff\xfe'; sed 's/\r*$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$2"
}

# The suite libraries a module needs at load time, its own needs' needs included: the DT_NEEDED
# names that are modules of the build folder.
needs() {
  local pending=("$@") seen=" " name lib
  while [ ${#pending[@]} -gt 0 ]; do
    name=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r lib; do
      [ -f "$bin/$lib" ] || continue
      case "$seen" in *" $lib "*) continue ;; esac
      seen="$seen$lib "
      echo "$lib"
      pending+=("$lib")
    done < <(readelf -d "$bin/$name" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  done
}

# Copies modules of the build folder into a folder, with the suite libraries they need.
stage() {
  local folder=$1 name
  shift
  mkdir -p "$folder"
  for name in "$@" $(needs "$@" | sort -u); do cp -p "$bin/$name" "$folder/"; done
}

# Whether the whole medium is made, and whether a module's package is.
whole() { [ ${#modules[@]} -eq 0 ]; }
wanted() { whole || [[ " ${modules[*]} " == *" $1 "* ]]; }

# --- Texts, languages and pictures ---------------------------------------------------------------
utf16 "$src/files/setting.ini" "$work/setting.ini"
if whole; then
  for lang in EN FR; do
    mkdir -p "$work/License/$lang" "$work/Readme/$lang" "$work/Manual/$lang" "$work/Resource/$lang"
    cp "$src/files/License/$lang/license.rtf" "$src/files/License/$lang/license.txt" "$work/License/$lang/"
    cp "$src/files/Readme/$lang/Readme.txt" "$work/Readme/$lang/"
    cp "$src/files/Manual/$lang/guide.html" "$work/Manual/$lang/"
    utf16 "$src/files/Manual/$lang/guide.html.ini" "$work/Manual/$lang/guide.html.ini"
  done
  cp "$bin/rollout_medium_english.so" "$work/Resource/EN/resource.so"
  cp "$bin/rollout_medium_french.so" "$work/Resource/FR/resource.so"
  "$bin/rollout_medium_lrc" "$src/languages/english.lrc.txt" "$work/Resource/EN/resource.lrc"
  "$bin/rollout_medium_lrc" "$src/languages/french.lrc.txt" "$work/Resource/FR/resource.lrc"
  mkdir -p "$work/Resource/Common/Opening"
  cp "$src/files/Opening/"*.bmp "$work/Resource/Common/Opening/"

  # --- Utility: the libraries and programs the installer loads, starts or copies ---------------
  utility="$work/Utility/Common"
  stage "$utility" tavfhawk tavfhawk.so tavxwire.so tavcodec.so tavugate.so Toolface.so tavshres.so
  cp "$bin/tavcodec.ini" "$utility/"
  mv "$utility/Toolface.so" "$utility/tavptool.so"
fi

# --- Packages --------------------------------------------------------------------------------------
# An msibuild table file: name, column names, column types, key line, then rows (fields
# tab-separated within each row argument).
table() {
  local file="$scratch/$1.idt" row
  printf '%s\r\n%s\r\n%s\r\n' "$2" "$3" "$4" >"$file"
  shift 4
  for row in "$@"; do printf '%s\r\n' "$row" >>"$file"; done
}

# package <msi> <product code> <version> <product name> <install folder> <modules...>
# Puts the modules (with the libraries they need) into one cabinet inside the package, and any
# file staged in $scratch/beside/ uncompressed beside the package, read from a second medium.
# Tables the caller wrote into $scratch (sequence, custom actions, shortcuts) join the package.
package() {
  local msi=$1 code=$2 version=$3 name=$4 folder=$5
  shift 5
  local cab="$scratch/cab" files=() rows=() sequence=0 file
  mkdir -p "$(dirname "$msi")"
  rm -rf "$cab"
  stage "$cab" "$@"
  [ -d "$scratch/extra" ] && cp -p "$scratch/extra/"* "$cab/"
  for file in $(cd "$cab" && ls); do
    sequence=$((sequence + 1))
    files+=("$file")
    rows+=("$(printf '%s\tMain\t%s\t%s\t\t\t0\t%s' "$file" "$file" "$(stat -c %s "$cab/$file")" "$sequence")")
  done
  local media=("$(printf '1\t%s\t\t#main.cab\t\t' "$sequence")")
  if [ -d "$scratch/beside" ]; then
    for file in $(cd "$scratch/beside" && ls); do
      sequence=$((sequence + 1))
      rows+=("$(printf '%s\tMain\t%s\t%s\t\t\t0\t%s' "$file" "$file" "$(stat -c %s "$scratch/beside/$file")" \
        "$sequence")")
      cp "$scratch/beside/$file" "$(dirname "$msi")/"
    done
    media+=("$(printf '2\t%s\t\t\t\t' "$sequence")")
  fi
  # Packages of the same modules (the variants) share one cabinet, compressed once.
  local cached="$scratch/cabinets/$(printf '%s\n' "${files[@]}" | md5sum | cut -c1-32).cab"
  if [ ! -f "$cached" ]; then
    mkdir -p "$scratch/cabinets"
    (cd "$cab" && gcab -c -n -z "$cached" "${files[@]}")
  fi
  cp "$cached" "$scratch/main.cab"

  table Property "Property	Value" "s72	l0" "Property	Property" \
    "ProductCode	$code" "ProductVersion	$version" "ProductLanguage	1033" "ProductName	$name" \
    "Manufacturer	Tervane"
  table Directory "Directory	Directory_Parent	DefaultDir" "s72	S72	l255" "Directory	Directory" \
    "TARGETDIR		SourceDir" "ProgramFilesFolder	TARGETDIR	." "VendorFolder	ProgramFilesFolder	Tervane" \
    "INSTALLDIR	VendorFolder	$folder" "DesktopFolder	TARGETDIR	." "StartupFolder	TARGETDIR	."
  table Component "Component	ComponentId	Directory_	Attributes	Condition	KeyPath" \
    "s72	S38	s72	i2	S255	S72" "Component	Component" \
    "Main	${code/8F3C1A20/8F3C1A21}	INSTALLDIR	0		${files[0]}" \
    "${component_rows[@]}"
  table Feature "Feature	Feature_Parent	Title	Description	Display	Level	Directory_	Attributes" \
    "s38	S38	L64	L255	I2	i2	S72	i2" "Feature	Feature" "Complete		$name		1	1	INSTALLDIR	0"
  table FeatureComponents "Feature_	Component_" "s38	s72" "FeatureComponents	Feature_	Component_" \
    "Complete	Main" "${feature_rows[@]}"
  table File "File	Component_	FileName	FileSize	Version	Language	Attributes	Sequence" \
    "s72	s72	l255	i4	S72	S20	I2	i4" "File	File" "${rows[@]}"
  table Media "DiskId	LastSequence	DiskPrompt	Cabinet	VolumeLabel	Source" "i2	i4	L64	S255	S32	S72" \
    "Media	DiskId" "${media[@]}"

  rm -f "$msi"
  msibuild "$msi" -i "$scratch"/*.idt
  msibuild "$msi" -a main.cab "$scratch/main.cab"
  rm -rf "$scratch"/*.idt "$scratch/main.cab" "$scratch/beside" "$scratch/extra"
  component_rows=()
  feature_rows=()
}
component_rows=()
feature_rows=()

# The standard actions of every driver package, around the custom ones given as "name	condition
# 	number" rows.
sequence() {
  table InstallExecuteSequence "Action	Condition	Sequence" "s72	S255	I2" "InstallExecuteSequence	Action" \
    "CostInitialize		800" "FileCost		900" "CostFinalize		1000" "InstallValidate		1400" \
    "InstallInitialize		1500" "RemoveShortcuts		3300" "RemoveFiles		3500" "InstallFiles		4000" \
    "CreateShortcuts		4500" "InstallFinalize		6600" "$@"
}
custom_actions() {
  table CustomAction "Action	Type	Source	Target" "s72	i2	S72	S255" "CustomAction	Action" "$@"
}

# The driver's files beside its INF, with the libraries its modules need listed for the copy.
driver_files() {
  mkdir -p "$scratch/extra"
  cp "$src/files/inf/qx71xprt.ini" "$scratch/extra/"
  needs qx71xpgd.so qx71xpui.so | sort -u | sed 's/$/\r/' >"$scratch/libraries"
  sed -e "/@LIBRARIES@/{r $scratch/libraries" -e 'd}' "$src/files/inf/qx71xp.inf" >"$scratch/extra/qx71xp.inf"
}

# Module 1, the network printer driver: the port on [ADDRESSE] by QelTCPIP, the driver and the
# printer on it by qelpreg; an update has qelpreg update the driver, a removal takes printer and
# driver away. `rom` names the portwright.ini section QelTCPIP reads.
# With a fourth argument, an update also sets the port up again for that ROM version (checked).
gdi_package() {
  local msi=$1 version=$2 rom=$3 updateRom=${4:-}
  driver_files
  mkdir -p "$scratch/beside"
  cp "$src/files/portwright.ini" "$scratch/beside/"
  local steps=("CreatePort	NOT Installed	4100" "AddPrinter	NOT Installed	4200"
    "UpdateDriver	Installed AND NOT REMOVE	4300" "RemovePrinter	REMOVE=\"ALL\"	3200")
  local actions=("CreatePort	18	QelTCPIP	--name [ADDRESSE] --rom \"$rom\""
    "AddPrinter	82	qelpreg	/I \"[#qx71xp.inf]\" /D \"$model\" /P \"$model\" /O IP_[ADDRESSE]"
    "UpdateDriver	82	qelpreg	/A \"[#qx71xp.inf]\" /D \"$model\""
    "RemovePrinter	82	qelpreg	/U \"[#qx71xp.inf]\" /D \"$model\"")
  if [ -n "$updateRom" ]; then
    steps+=("UpdatePort	Installed AND NOT REMOVE	4250")
    actions+=("UpdatePort	18	QelTCPIP	--name [ADDRESSE] --rom \"$updateRom\"")
  fi
  sequence "${steps[@]}"
  custom_actions "${actions[@]}"
  package "$msi" "{8F3C1A20-7100-4A01-9E10-000000000001}" "$version" "QX7100 GDI Printer Driver" "QX7100 GDI" \
    qx71xpgd.so qx71xpui.so qelpreg QelTCPIP SETUPAPI.so
}

if wanted 1; then
  gdi_package "$packages/GDI/gdi.msi" 1.0.0 "QX 71 V1.00.00"
  # The INF also lies open on the medium, where the installer reads its model names.
  mkdir -p "$packages/GDI/Inf"
  driver_files
  cp "$scratch/extra/qx71xp.inf" "$packages/GDI/Inf/"
  rm -rf "$scratch/extra"
fi

# Module 6, the USB driver: qelpreg stages the INF for the device's arrival.
if wanted 6; then
  driver_files
  sequence "StageInf	NOT Installed	4100" "UnstageInf	REMOVE=\"ALL\"	3200"
  custom_actions "StageInf	82	qelpreg	/I \"[#qx71xp.inf]\" /D \"$model\" /L" \
    "UnstageInf	82	qelpreg	/U \"[#qx71xp.inf]\" /D \"$model\" /C"
  package "$packages/GDI/usb.msi" "{8F3C1A20-7100-4A01-9E10-000000000006}" 1.0.0 "QX7100 USB Printer Driver" \
    "QX7100 USB" qx71xpgd.so qx71xpui.so qelpreg SETUPAPI.so
fi

# Module 11, the scanner's TWAIN data sources.
if wanted 11; then
  package "$packages/SCANNER/scanner.msi" "{8F3C1A20-7100-4A01-9E10-000000000011}" 1.0.0 "QX7100 Scanner Driver" \
    "QX7100 Scanner" tavdsnw.so tavdslo.so tavdsnwr.so tavdslor.so
fi

# Module 12, the fax driver and its send program.
if wanted 12; then
  package "$packages/FAX/fax.msi" "{8F3C1A20-7100-4A01-9E10-000000000012}" 1.0.0 "QX7100 Fax Driver" "QX7100 Fax" \
    qx71xfgd.so qx71xfui.so QX71xFax
fi

# Module 14, the device monitor, with its desktop and start-up shortcuts as the user chose.
watchpost_package() {
  local msi=$1 version=$2
  shift 2
  sequence "$@"
  component_rows=("DesktopLink	{8F3C1A20-7100-4A01-9E10-0000000001D1}	INSTALLDIR	0	ADDSHORTCUT=\"TRUE\"	"
    "StartupLink	{8F3C1A20-7100-4A01-9E10-0000000001D2}	INSTALLDIR	0	ADDSTARTUP=\"TRUE\"	")
  feature_rows=("Complete	DesktopLink" "Complete	StartupLink")
  table Shortcut "Shortcut	Directory_	Name	Component_	Target	Arguments	Description	Hotkey	Icon_	IconIndex	ShowCmd	WkDir" \
    "s72	s72	l128	s72	s72	S255	L255	I2	S72	I2	I2	S72" "Shortcut	Shortcut" \
    "Desktop	DesktopFolder	Watchpost	DesktopLink	[#Watchpost]		Device monitor					INSTALLDIR" \
    "Startup	StartupFolder	Watchpost	StartupLink	[#Watchpost]		Device monitor					INSTALLDIR"
  package "$msi" "{8F3C1A20-7100-4A01-9E10-000000000014}" "$version" "Watchpost" "Watchpost" Watchpost
}
if wanted 14; then watchpost_package "$packages/WATCHPOST/watchpost.msi" 1.0.0; fi

if whole; then
  # --- Option package ----------------------------------------------------------------------------
  mkdir -p "$scratch/extra"
  printf 'Answer-back settings of the QX7100.\r\n' >"$scratch/extra/answerback.txt"
  package "$work/Option/Common/ANSWERBACK/answerback.msi" "{8F3C1A20-7100-4A01-9E10-0000000000A1}" 1.0.0 \
    "QX7100 Answer-back" "QX7100 Answer-back"

  # --- Variants the tests put in place of a package ----------------------------------------------
  variants="$work/Variants"
  gdi_package "$variants/gdi-newer/gdi.msi" 1.1.0 "QX 71 V1.00.00"
  # QelTCPIP finds no settings for this model: the port action fails and the install with it.
  gdi_package "$variants/gdi-failing/gdi.msi" 1.0.0 "QX 99 V1.00.00"
  # A newer package whose update fails the same way, so msiexec rolls the update back.
  gdi_package "$variants/gdi-failing-update/gdi.msi" 1.1.0 "QX 71 V1.00.00" "QX 99 V1.00.00"
  watchpost_package "$variants/watchpost-reboot/watchpost.msi" 1.0.0 "ScheduleReboot		6500" "ForceReboot		6550"
fi

rm -rf "$out"
mv "$work" "$out"
