# Sourced by the checks that install the package on a fresh minimal Debian 12: makes the system in a
# folder of its own (debootstrap --variant=minbase bookworm, nothing added by hand), with proc, sys and
# dev mounted and the host's resolver, and takes it all away again when the script ends, stopping by
# process id whatever still runs inside it first.
#
#   make_minimal_debian NAME     the system in /var/tmp/NAME.XXXXXX, its folder in $root
#
# KALVORA_MIRROR names the Debian mirror (default: the first one this machine's apt uses).

debian_mirror() {
    local mirror=${KALVORA_MIRROR:-$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)}
    mirror=${mirror:-$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)}
    echo "${mirror:-http://deb.debian.org/debian}"
}

# The processes whose root is the system made.
processes_inside() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
    done
    return 0
}

remove_minimal_debian() {
    local pids
    pids=$(processes_inside)
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill $pids 2>/dev/null || true
        for _ in $(seq 50); do
            [ -z "$(processes_inside)" ] && break
            sleep 0.2
        done
        pids=$(processes_inside)
        # shellcheck disable=SC2086
        [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
    fi
    for m in dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null || true; done
    rm -rf --one-file-system "$root"
}

make_minimal_debian() {
    local mirror
    mirror=$(debian_mirror)
    root=$(mktemp -d "/var/tmp/$1.XXXXXX")
    # Its users must be able to enter it.
    chmod 755 "$root"
    trap remove_minimal_debian EXIT
    echo "== debootstrap --variant=minbase bookworm ($mirror)"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -n 20 "$root.log"; exit 1; }
    rm -f "$root.log"
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}
