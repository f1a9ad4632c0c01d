// Making and taking back the move Mosse[lev][Z[lev]].
#pragma once

void EseguiMossaBianco();
void EseguiMossaNero();
void TornaIndietroBianco();
void TornaIndietroNero();
