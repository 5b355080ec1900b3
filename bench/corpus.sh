# Sourced by the benchmark scripts from the project's root: finds the shared
# corpus the way the tests do (VILMERU_CORPUS, else ../shared/corpus beside
# the checkout) and exports it, empty when there is none.
if [ -z "${VILMERU_CORPUS:-}" ] && [ -d ../shared/corpus ]; then
    VILMERU_CORPUS=$(cd ../shared/corpus && pwd)
fi
export VILMERU_CORPUS=${VILMERU_CORPUS:-}
