#!/usr/bin/env bash
# Makes what the test VM boots: a Debian kernel (taken from its package, never installed) and
# a busybox initramfs that loads the USB gadget and HID modules, mounts the host's root read
# only, and runs the job the host left in its job folder. Both are kept in the cache folder;
# prints the kernel image and the initramfs, one per line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${RAVO_KERNEL_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ravo-kernel-vm}
mkdir -p "$cache"
scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT

# In load order: each module after the ones it needs.
modules=(usb-common usbcore udc-core configfs libcomposite usb_f_hid dummy_hcd
  hid usbhid hid-generic
  virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci
  netfs fscache 9pnet 9pnet_virtio 9p)

kernel_dir=$(find "$cache" -maxdepth 1 -type d -name 'kernel-*' | sort | tail -n 1)
if [ -z "$kernel_dir" ]; then
  # The metapackage names the current kernel package.
  current_kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
      sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -n 1
  }
  package=$(current_kernel_package)
  if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq >/dev/null 2>&1 || true
    package=$(current_kernel_package)
  fi
  if [ -z "$package" ]; then
    echo "build-initramfs: no linux-image-amd64 in the package lists (apt-get update?)" >&2
    exit 1
  fi
  download=$(mktemp -d "$cache/download.XXXXXX")
  scratch+=("$download")
  (cd "$download" && apt-get download -q "$package" >/dev/null 2>&1) || {
    echo "build-initramfs: cannot download $package" >&2
    exit 1
  }
  dpkg -x "$download"/*.deb "$download/root"
  kernel_dir="$cache/kernel-${package#linux-image-}"
  # Made beside and renamed into place: a run that starts meanwhile never sees half of it.
  part="$download/kernel"
  mkdir -p "$part/modules"
  cp "$download"/root/boot/vmlinuz-* "$part/vmlinuz"
  release=$(basename "$download"/root/lib/modules/*)
  for module in "${modules[@]}"; do
    file=$(find "$download/root/lib/modules/$release" -name "$module.ko*" | head -n 1)
    [ -n "$file" ] || { echo "build-initramfs: $package has no $module" >&2; exit 1; }
    cp "$file" "$part/modules/"
  done
  mv -T "$part" "$kernel_dir" 2>/dev/null || [ -f "$kernel_dir/vmlinuz" ]
fi

busybox=/bin/busybox  # of busybox-static: nothing else is in the initramfs to link against
[ -x "$busybox" ] || { echo "build-initramfs: busybox-static is missing" >&2; exit 1; }

# The initramfs is rebuilt when this script, the kernel or busybox changes.
key=$( (cat "$0"; echo "$kernel_dir"; md5sum "$busybox") | md5sum | cut -c1-12)
image="$cache/initramfs-$key.cpio"
if [ ! -f "$image" ]; then
  root=$(mktemp -d "$cache/initramfs.XXXXXX")
  scratch+=("$root")
  mkdir -p "$root"/{bin,dev,proc,sys,host,job,lib/modules}
  cp "$busybox" "$root/bin/busybox"
  cp "$kernel_dir"/modules/* "$root/lib/modules/"
  cat >"$root/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
stop() {
  echo "ravo-vm: \$*" >/dev/console
  poweroff -f
}
udcs=1
for word in \$(cat /proc/cmdline); do
  case \$word in ravo.udcs=*) udcs=\${word#ravo.udcs=} ;; esac
done
for module in ${modules[*]}; do
  set --
  [ "\$module" = dummy_hcd ] && set -- num=\$udcs
  insmod /lib/modules/\$module.ko "\$@" || stop "cannot load \$module"
done
mount -t configfs configfs /sys/kernel/config || stop "no configfs"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=loose,ro host /host || stop "no host root"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 job /job || stop "no job folder"
for fs in dev sys proc; do mount -o rbind /\$fs /host/\$fs; done
mkdir -p /dev/shm /dev/pts
ln -s /proc/self/fd /dev/fd
ln -s fd/0 /dev/stdin
ln -s fd/1 /dev/stdout
ln -s fd/2 /dev/stderr
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
mount -t devpts devpts /dev/pts
mkdir -p /hosttmp
mount --bind /host/tmp /hosttmp
mount -t tmpfs -o mode=1777 tmpfs /host/tmp
mkdir /host/tmp/ravo-vm-job /host/tmp/.host-tmp
mount --bind /job /host/tmp/ravo-vm-job
mount --bind /hosttmp /host/tmp/.host-tmp
chroot /host /bin/bash /tmp/ravo-vm-job/job.sh
poweroff -f
EOF
  chmod 755 "$root/init"
  scratch+=("$root.cpio")
  (cd "$root" && find . | cpio -o -H newc --quiet >"$root.cpio")
  mv "$root.cpio" "$image"
  # Older initramfs images of this cache are of no use any more.
  find "$cache" -maxdepth 1 -name 'initramfs-*.cpio' ! -name "$(basename "$image")" -delete
fi
echo "$kernel_dir/vmlinuz"
echo "$image"
