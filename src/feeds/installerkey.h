#pragma once
// The publisher's public key that a downloaded installer must be signed with,
// as 64 hexadecimal digits. Set by the build (ETEROFON_INSTALLER_PUBLIC_KEY,
// or the key pair made in the build folder when that is empty).

const char* installerPublicKeyHex();
