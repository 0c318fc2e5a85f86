// Ids of the version blocks in version_reader.rc, shared by the resource
// script and the tests that read the blocks. Plain macros: the resource
// compiler reads this file too.
#pragma once

#define VERSION_BLOCK_OWN 1
#define VERSION_BLOCK_PLAIN 2
#define VERSION_BLOCK_NO_VERSION 3
#define VERSION_BLOCK_BETA 4
#define VERSION_BLOCK_PRIVATE_DEBUG 5
#define VERSION_BLOCK_MASKED 6
#define VERSION_BLOCK_ANSI_ONLY 7
#define VERSION_BLOCK_TRANSLATIONS 8
#define VERSION_BLOCK_DERNWICK_ISTRANE 9
#define VERSION_BLOCK_DERNWICK 10
#define VERSION_BLOCK_DERNWICK_TWICE 11
#define VERSION_BLOCK_DERNWICK_LOWERCASE 12
#define VERSION_BLOCK_CALVORIS_JORVANE 13
