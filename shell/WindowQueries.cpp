// Finding the typed queries of a widget (see WindowQueries.h).
#include "shell/WindowQueries.h"

#include <QWidget>

FrameQueries* FrameQueriesOf(QWidget* w)
{
    return dynamic_cast<FrameQueries*>(w);
}

ClientQueries* ClientQueriesOf(QWidget* w)
{
    return dynamic_cast<ClientQueries*>(w);
}
