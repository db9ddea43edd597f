#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo database and runs
# the main job: the slaughter map of the demo month as a PDF, then the other
# maps of the month.
#   scripts/demo.sh             -> out/mapa-abate.pdf, out/mapa-recebimento-interestadual.pdf,
#                                  out/mapa-recebimento-importacao.pdf, out/mapa-vendas-interestadual.pdf,
#                                  out/mapa-vendas-internacional.pdf, out/mapa-producao.pdf,
#                                  out/mapa-estoque.pdf, out/mapa-verificacao.pdf
#   scripts/demo.sh --window    -> the report window through the demo host
#                                  (under xvfb-run when there is no display)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${DED063_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh" "$build"

demo="$build/demo/demo.db"
mkdir -p "$build/demo" "$here/out"
if [ ! -f "$demo" ] || [ "$build/erp/ded063-demo-db" -nt "$demo" ]; then
    "$build/erp/ded063-demo-db" --sqlite "$demo"
fi

if [ "${1:-}" = "--window" ]; then
    shift
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/ded063-xdg.XXXXXX)}
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        exec xvfb-run -a "$build/host/ded063-host" --sqlite "$demo" --lib "$build/shell/libded063.so" "$@"
    fi
    exec "$build/host/ded063-host" --sqlite "$demo" --lib "$build/shell/libded063.so" "$@"
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/ded063-xdg.XXXXXX)}
"$build/cli/ded063-map" --db "$demo" --map abate --empresa 1 \
    --inicio 01/11/2026 --fim 30/11/2026 --out "$here/out/mapa-abate.pdf" "$@"
# The receipt and sales maps of the demo month (window defaults).
for map in recebimento-interestadual recebimento-importacao vendas-interestadual vendas-internacional; do
    "$build/cli/ded063-map" --db "$demo" --map "$map" --empresa 1 \
        --inicio 01/11/2026 --fim 30/11/2026 --out "$here/out/mapa-$map.pdf"
done
"$build/cli/ded063-map" --db "$demo" --map producao --empresa 1 \
    --inicio 01/11/2026 --fim 30/11/2026 --sobras --out "$here/out/mapa-producao.pdf"
# The stock map of the month (from the five maps above) and the product
# listing with the products whose SIF group is blank, every category.
"$build/cli/ded063-map" --db "$demo" --map estoque --empresa 1 \
    --inicio 01/11/2026 --fim 30/11/2026 --out "$here/out/mapa-estoque.pdf"
"$build/cli/ded063-map" --db "$demo" --map verificacao --empresa 1 \
    --inicio 01/11/2026 --fim 30/11/2026 --categoria-prod 0 --sif-em-branco --out "$here/out/mapa-verificacao.pdf"
