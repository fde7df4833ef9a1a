# Fetches and builds, into the folder $env:QIRO_DEPS, the pinned Windows dependencies of
# dependencies.json: Qt from the official online repository (through aqtinstall) with Quick,
# Controls, PDF and HTTP server; VLC's win64 archive (SDK, libvlc.dll, plugins, vlc-cache-gen);
# QCoro and QtKeychain built from their tagged sources against that Qt; OpenSSL (Win64 OpenSSL,
# through Chocolatey) for the stand-in service. Run it in an "x64 Native Tools Command Prompt for
# VS 2022" PowerShell, with Python 3, Git, CMake, Ninja and 7-Zip on the PATH.
$ErrorActionPreference = 'Stop'
Set-StrictMode -Version Latest
if (-not $env:QIRO_DEPS) { throw 'Set QIRO_DEPS to the folder the dependencies go to' }
$deps = $env:QIRO_DEPS
$pins = Get-Content -Raw (Join-Path $PSScriptRoot 'dependencies.json') | ConvertFrom-Json
New-Item -ItemType Directory -Force $deps | Out-Null

function Invoke-Checked([string]$program, [string[]]$arguments) {
  & $program @arguments
  if ($LASTEXITCODE -ne 0) { throw "$program $($arguments -join ' ') failed ($LASTEXITCODE)" }
}
function Set-Link([string]$link, [string]$target) {
  if (Test-Path $link) { (Get-Item $link).Delete() }
  New-Item -ItemType Junction -Path $link -Target $target | Out-Null
}

# Qt
$qt = $pins.qt
Invoke-Checked python @('-m', 'pip', 'install', '--quiet', $qt.installer)
$qtArgs = @('-m', 'aqt', 'install-qt', 'windows', 'desktop', $qt.version, $qt.arch, '--outputdir', "$deps\aqt", '-m') + $qt.modules
Invoke-Checked python $qtArgs
Set-Link "$deps\qt" "$deps\aqt\$($qt.version)\$($qt.folder)"

# VLC: the archive is checked against the SHA-256 VideoLAN publishes beside it.
$vlc = $pins.vlc
$archive = "$deps\" + [IO.Path]::GetFileName($vlc.url)
Invoke-WebRequest -Uri $vlc.url -OutFile $archive
$published = ((Invoke-WebRequest -Uri "$($vlc.url).sha256").Content -split '\s+')[0].ToLowerInvariant()
$actual = (Get-FileHash -Algorithm SHA256 $archive).Hash.ToLowerInvariant()
if ($published -ne $actual) { throw "VLC archive: SHA-256 $actual, VideoLAN publishes $published" }
Write-Host "VLC $($vlc.version) archive SHA-256 $actual"
Invoke-Checked 7z @('x', '-y', "-o$deps", $archive)
Set-Link "$deps\vlc" "$deps\vlc-$($vlc.version)"
foreach ($needed in @('sdk\include\vlc\vlc.h', 'sdk\lib\libvlc.lib', 'libvlc.dll', 'libvlccore.dll', 'vlc-cache-gen.exe', 'plugins')) {
  if (-not (Test-Path "$deps\vlc\$needed")) { throw "VLC archive has no $needed" }
}

# QCoro and QtKeychain, built against that Qt.
function Build-FromTag($pin, [string]$name, [string[]]$options) {
  $source = "$deps\src\$name"
  if (Test-Path $source) { Remove-Item -Recurse -Force $source }
  Invoke-Checked git @('clone', '--quiet', '--depth', '1', '--branch', $pin.tag, $pin.repository, $source)
  $configure = @('-S', $source, '-B', "$source\build", '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                 "-DCMAKE_PREFIX_PATH=$deps\qt", "-DCMAKE_INSTALL_PREFIX=$deps\prefix", '-DBUILD_TESTING=OFF') + $options
  Invoke-Checked cmake $configure
  Invoke-Checked cmake @('--build', "$source\build")
  Invoke-Checked cmake @('--install', "$source\build")
}
Build-FromTag $pins.qcoro 'qcoro' @('-DUSE_QT_VERSION=6', '-DQCORO_BUILD_EXAMPLES=OFF', '-DQCORO_WITH_QTDBUS=OFF',
                                    '-DQCORO_WITH_QTWEBSOCKETS=OFF', '-DQCORO_WITH_QTQUICK=OFF')
Build-FromTag $pins.qtkeychain 'qtkeychain' @('-DBUILD_WITH_QT6=ON', '-DBUILD_TRANSLATIONS=OFF')

# OpenSSL
$ssl = $pins.openssl
Invoke-Checked choco @('install', $ssl.chocolatey, "--version=$($ssl.version)", '-y', '--no-progress')
Set-Link "$deps\openssl" "$env:ProgramFiles\OpenSSL-Win64"
Write-Host "Dependencies are in $deps"
