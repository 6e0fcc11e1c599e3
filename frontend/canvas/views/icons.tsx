// Inline line icons of the canvas and gallery (24-unit boxes, round caps).
import type { ReactNode } from 'react';

function Icon({ size = 18, children, filled = false }: { size?: number; children: ReactNode; filled?: boolean }) {
  return (
    <svg
      viewBox="0 0 24 24"
      width={size}
      height={size}
      fill={filled ? 'currentColor' : 'none'}
      stroke="currentColor"
      strokeWidth="1.6"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden
    >
      {children}
    </svg>
  );
}

type P = { size?: number };

export const DownloadIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M12 4v11M7 10l5 5 5-5M4 17v3h16v-3" />
  </Icon>
);
export const PlayIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M8 5.5v13l10-6.5z" />
  </Icon>
);
export const PencilIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M4 20l4-1 11-11-3-3L5 16zM14 6l3 3" />
  </Icon>
);
export const SparkleIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M12 3c.6 4.8 2.7 7.4 8 9-5.3 1.6-7.4 4.2-8 9-.6-4.8-2.7-7.4-8-9 5.3-1.6 7.4-4.2 8-9z" />
  </Icon>
);
export const LandscapeIcon = ({ size }: P) => (
  <Icon size={size}>
    <rect x="3" y="5" width="18" height="14" rx="2" />
    <path d="M3 16l5-5 4 4 3-3 6 6" />
    <circle cx="16" cy="9" r="1.5" />
  </Icon>
);
export const NotesIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M9 18V6l11-2v12" />
    <circle cx="6.5" cy="18" r="2.5" />
    <circle cx="17.5" cy="16" r="2.5" />
  </Icon>
);
export const PersonPlusIcon = ({ size }: P) => (
  <Icon size={size}>
    <circle cx="10" cy="8" r="4" />
    <path d="M3 20c0-3.9 3.1-7 7-7s7 3.1 7 7M19 8v6M16 11h6" />
  </Icon>
);
export const InfoIcon = ({ size }: P) => (
  <Icon size={size}>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 11v6M12 7.5v.5" />
  </Icon>
);
export const NoteIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M9 18V5l11-2v13" />
    <circle cx="6" cy="18" r="3" />
    <circle cx="17" cy="16" r="3" />
  </Icon>
);
export const PictureIcon = ({ size }: P) => (
  <Icon size={size}>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <circle cx="9" cy="10" r="2" />
    <path d="M21 16l-5-5-9 9" />
  </Icon>
);
export const DropIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M12 3v12M7 10l5 5 5-5M5 20h14" />
  </Icon>
);
export const ArrowLeftIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M15 5l-7 7 7 7" />
  </Icon>
);
export const ArrowRightIcon = ({ size }: P) => (
  <Icon size={size}>
    <path d="M9 5l7 7-7 7" />
  </Icon>
);
export const StarIcon = ({ filled, size = 16 }: P & { filled: boolean }) => (
  <Icon size={size} filled={filled}>
    <path d="M12 3l2.8 5.8 6.2.9-4.5 4.4 1.1 6.2L12 17.4l-5.6 2.9 1.1-6.2L3 9.7l6.2-.9z" />
  </Icon>
);
export const StopSquareIcon = () => (
  <svg viewBox="0 0 14 14" width="14" height="14" aria-hidden>
    <rect width="14" height="14" rx="2" fill="currentColor" />
  </svg>
);
