// STUB: to be replaced.
#include "eseguimossaannullamossa.h"
void EseguiMossaBianco() {} void EseguiMossaNero() {} void TornaIndietroBianco() {} void TornaIndietroNero() {}
