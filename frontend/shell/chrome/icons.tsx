// Line drawings on a 20-unit square: stroke 1.5, round caps and joins, no fill.
import type { ReactNode } from 'react';

export function Icon({ size = 18, children }: { size?: number; children: ReactNode }) {
  return (
    <svg
      viewBox="0 0 20 20"
      width={size}
      height={size}
      fill="none"
      stroke="currentColor"
      strokeWidth="1.5"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export interface IconProps {
  size?: number;
}

export const ImagineIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <path d="M10 2v4M10 14v4M2 10h4M14 10h4M4.3 4.3l2.5 2.5M13.2 13.2l2.5 2.5M4.3 15.7l2.5-2.5M13.2 6.8l2.5-2.5" />
  </Icon>
);

export const AnimateIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <rect x="3" y="3" width="14" height="14" rx="2" />
    <path d="M7 3v14M13 3v14M3 7h2M3 13h2M15 7h2M15 13h2" />
  </Icon>
);

export const RetextureIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <path d="M10 2.5a7.5 7.5 0 1 0 0 15c1.2 0 1.7-.9 1.3-1.9-.5-1.2.2-2.3 1.5-2.3h1.7a3 3 0 0 0 3-3C17.5 6 14.1 2.5 10 2.5z" />
    <circle cx="6.5" cy="9" r="1" />
    <circle cx="9.5" cy="6" r="1" />
    <circle cx="13" cy="7.5" r="1" />
  </Icon>
);

export const RetouchIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <path d="M13.5 3.5l3 3L7 16H4v-3l9.5-9.5zM11.5 5.5l3 3" />
  </Icon>
);

export const SoundIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <path d="M3 8v4M6 5v10M9 7v6M12 3v14M15 6v8M18 9v2" />
  </Icon>
);

export const EnhanceIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <path d="M6 3h8l3 4-7 10L3 7l3-4zM3 7h14M8 10l2 2 2-2" />
  </Icon>
);

export const StoryboardIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <rect x="3" y="3" width="6" height="6" rx="1.5" />
    <rect x="11" y="3" width="6" height="6" rx="1.5" />
    <rect x="3" y="11" width="6" height="6" rx="1.5" />
    <rect x="11" y="11" width="6" height="6" rx="1.5" />
  </Icon>
);

export const StylesIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <rect x="3" y="4" width="9" height="12" rx="1.5" transform="rotate(-8 7.5 10)" />
    <rect x="8" y="4" width="9" height="12" rx="1.5" transform="rotate(8 12.5 10)" />
    <circle cx="12.5" cy="7.5" r="0.8" />
    <path d="M10.5 11h4M10.3 13.5h3.5" />
  </Icon>
);

export const CharactersIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <circle cx="7.5" cy="7" r="2.5" />
    <path d="M2.5 16c.5-2.8 2.5-4.5 5-4.5s4.5 1.7 5 4.5" />
    <circle cx="13.5" cy="6" r="2" />
    <path d="M13 10.5c2.2 0 3.9 1.4 4.5 4" />
  </Icon>
);

export const GalleryIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <rect x="2.5" y="3.5" width="15" height="13" rx="2" />
    <circle cx="7" cy="8" r="1.5" />
    <path d="M2.5 14l4.5-4 3.5 3 2.5-2 4.5 4" />
  </Icon>
);

/** A padlock: a track closed to edits. */
/** The timeline editor: clips laid on two tracks under a playhead. */
