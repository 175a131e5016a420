// Drops every content table, so that the next use reads them again.
#pragma once

void resetTables();
