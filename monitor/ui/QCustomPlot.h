#pragma once
// The chart library's header uses Qt's lower-case keywords, which this project switches off;
// include it through here.
#ifndef signals
#define signals Q_SIGNALS
#define QM_UNDEF_SIGNALS
#endif
#ifndef slots
#define slots Q_SLOTS
#define QM_UNDEF_SLOTS
#endif
#ifndef emit
#define emit Q_EMIT
#define QM_UNDEF_EMIT
#endif
#ifndef foreach
#define foreach Q_FOREACH
#define QM_UNDEF_FOREACH
#endif
#include <qcustomplot.h>
#ifdef QM_UNDEF_SIGNALS
#undef signals
#undef QM_UNDEF_SIGNALS
#endif
#ifdef QM_UNDEF_SLOTS
#undef slots
#undef QM_UNDEF_SLOTS
#endif
#ifdef QM_UNDEF_EMIT
#undef emit
#undef QM_UNDEF_EMIT
#endif
#ifdef QM_UNDEF_FOREACH
#undef foreach
#undef QM_UNDEF_FOREACH
#endif
