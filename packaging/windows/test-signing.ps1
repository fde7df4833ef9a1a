# For the Windows CI only: two code-signing test publishers, trusted on this machine, and the
# SHA-256 of each one's SubjectPublicKeyInfo (the form QIRO_INSTALLER_PUBLISHER_PINS takes).
#   test-signing.ps1 -Out DIR            makes the publishers: DIR\pinned.pin, DIR\other.pin
#   test-signing.ps1 -Out DIR -Installer FILE
#                                         makes DIR\installer-{pinned,other,unsigned,tampered}.exe
# Needs administrator rights (the runner's): the test roots go into the machine's root store.
param([Parameter(Mandatory)][string]$Out, [string]$Installer)
$ErrorActionPreference = 'Stop'
Set-StrictMode -Version Latest
New-Item -ItemType Directory -Force $Out | Out-Null

function Get-Signtool {
  $found = Get-ChildItem "${env:ProgramFiles(x86)}\Windows Kits\10\bin\*\x64\signtool.exe" | Sort-Object FullName | Select-Object -Last 1
  if (-not $found) { throw 'signtool.exe not found' }
  $found.FullName
}

if (-not $Installer) {
  foreach ($name in @('pinned', 'other')) {
    $cert = New-SelfSignedCertificate -Type CodeSigningCert -Subject "CN=Qiro CI test publisher ($name)" `
      -CertStoreLocation Cert:\CurrentUser\My -KeyAlgorithm RSA -KeyLength 3072 -HashAlgorithm SHA256 `
      -NotAfter (Get-Date).AddDays(2)
    Export-Certificate -Cert $cert -FilePath "$Out\$name.cer" | Out-Null
    Import-Certificate -FilePath "$Out\$name.cer" -CertStoreLocation Cert:\LocalMachine\Root | Out-Null
    Import-Certificate -FilePath "$Out\$name.cer" -CertStoreLocation Cert:\LocalMachine\TrustedPublisher | Out-Null
    Set-Content -NoNewline "$Out\$name.thumbprint" $cert.Thumbprint
    # The DER SubjectPublicKeyInfo, hashed: what the program compares.
    $x509 = [Security.Cryptography.X509Certificates.X509Certificate2]::new("$Out\$name.cer")
    $spki = $x509.PublicKey.ExportSubjectPublicKeyInfo()
    $digest = [Security.Cryptography.SHA256]::Create().ComputeHash($spki)
    Set-Content -NoNewline "$Out\$name.pin" (($digest | ForEach-Object { $_.ToString('x2') }) -join '')
  }
  exit 0
}

$signtool = Get-Signtool
foreach ($name in @('pinned', 'other')) {
  $target = "$Out\installer-$name.exe"
  Copy-Item $Installer $target -Force
  & $signtool sign /fd SHA256 /sha1 (Get-Content -Raw "$Out\$name.thumbprint") /s My $target
  if ($LASTEXITCODE -ne 0) { throw "signtool failed for $target" }
}
Copy-Item $Installer "$Out\installer-unsigned.exe" -Force
# Signed, then one byte of its code changed: the signature no longer matches the file.
$bytes = [IO.File]::ReadAllBytes("$Out\installer-pinned.exe")
$bytes[0x400] = $bytes[0x400] -bxor 0xFF
[IO.File]::WriteAllBytes("$Out\installer-tampered.exe", $bytes)
